// The objects behind device handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/drive/drive_driver.h"
#include "contracts/module_names.h"
#include "foundation/reference_counter.h"
#include "platform/module.h"
#include "support/settings.h"

namespace vorx {

constexpr std::array<std::u16string_view, 2> GetDriverModuleNames() {
  return {kMmcDriverModule, kImageRecorderModule};
}

using InquiryData = std::array<uint8_t, 96>;

// Where standard INQUIRY data names the drive (SPC-3, 6.4.2). The texts are padded with blanks.
struct InquiryField {
  size_t offset;
  size_t size;
};
inline constexpr InquiryField kInquiryVendor = {8, 8};
inline constexpr InquiryField kInquiryProduct = {16, 16};

std::u16string GetInquiryText(const InquiryData& inquiry, InquiryField field);

// A recorder's tie to a disc robot. The robot layer makes it and knows what it holds.
class RoboAssociationBase {
 public:
  virtual ~RoboAssociationBase() = default;
  // Null without memory.
  virtual std::unique_ptr<RoboAssociationBase> Clone() const = 0;
};

struct RecorderIdentity {
  std::u16string name;
  std::u16string driver_name;  // the module; without one the recorder never connects
  int32_t host = 0;            // negative for the image recorder
  int32_t target = 0;
  InquiryData inquiry{};
};

// One drive, or the image recorder, and the connection to its driver. Its owner is the drive list
// or the settings object; the reference count only tells who uses it. Any thread may use it.
//
// Without a connection, questions answer false, 0 or an empty text, and commands
// DriveError::Failed.
class CRecorderInfo : public CReferenceCounter {
 public:
  explicit CRecorderInfo(RecorderIdentity identity = {});

  const RecorderIdentity& identity() const { return identity_; }
  const std::u16string& GetName() const { return identity_.name; }
  int32_t host() const { return identity_.host; }
  int32_t target() const { return identity_.target; }

  // Makes this another drive. Not while others use the object.
  void SetIdentity(RecorderIdentity identity);
  void CopyFrom(const CRecorderInfo& other);
  virtual void SaveIdentity(CVorxPortab& store) const;
  virtual void LoadIdentity(CVorxPortab& store);
  // What LoadIdentity() read besides the identity: 1 and -1 when nothing was stored.
  int32_t stored_speed() const { return stored_speed_; }
  int32_t stored_drive_number() const { return stored_drive_number_; }

  // Null when the recorder has no robot. Not while a burn or a wait for discs runs on it.
  RoboAssociationBase* GetRoboAssociation() const { return robo_association_.get(); }
  // Deletes the association it held.
  void SetRoboAssociation(std::unique_ptr<RoboAssociationBase> association) {
    robo_association_ = std::move(association);
  }

  // Keeps the drive's display line. True only for a recorder that the system numbers as a device,
  // which none of the systems that the library runs on does.
  bool Initialize(DISC_MEDIA_TYPE media, bool plain);
  int32_t QueryDeviceId() const { return kNoDeviceId; }
  const std::u16string& display_line() const { return display_line_; }

  // Loads the driver module and connects, unless that is done. Null when it fails.
  CDRDriver* Connect();
  CDRDriver* GetDriver() { return Connect(); }
  // Null unless connected.
  CDRDriver* GetConnection() const;
  bool IsConnected() const { return GetConnection() != nullptr; }
  void Disconnect();

  // Whether the property is non-zero. Connects if need be.
  bool HasCapability(DriveProperty property);
  bool IsRecorder() { return HasCapability(DriveProperty::CanWrite); }
  bool CanWriteDiscAtOnce();
  bool CanWriteAnyOf(DISC_MEDIA_TYPE media);

  // Also empties the calling thread's error list.
  DriveError Eject();
  DriveError Load(bool immediate);
  // What can still be recorded on the disc.
  DriveError GetFreeBlocks(int32_t& blocks);
  // Null without a readable disc.
  std::unique_ptr<CTrackInfo> GetDiscInfo();

  // A driver that names no firmware or no product gives a text for "unknown".
  std::u16string GetFirmwareVersion();
  std::u16string GetProductName();
  std::u16string GetVendorName();
  std::u16string GetFullName();  // vendor and product
  // The first answer is kept, unless `fresh`.
  std::u16string GetDeviceBus(bool fresh = false);
  std::u16string GetHostBus();
  std::u16string GetCurrentSpeedText();

  // 0 for A; -1 when it has none.
  int32_t GetDriveLetterIndex() const;
  std::u16string GetDriveLetterText() const;  // "E:", or empty
  std::u16string GetAddressText() const;      // "1.0"
  std::u16string GetAddressAndName() const;
  // For a list of drives: "E: Vendor Product   [DVD,CD]". `plain` leaves the letter out.
  std::u16string GetDisplayLine(DISC_MEDIA_TYPE media, bool plain);

 protected:
  void SaveAddress(CVorxPortab& store, std::u16string_view section) const;
  void LoadAddress(CVorxPortab& store, std::u16string_view section);

 private:
  std::optional<std::u16string> GetText(DriveProperty property);

  static constexpr int32_t kNoDeviceId = -1;

  RecorderIdentity identity_;
  int32_t stored_speed_ = 1;
  int32_t stored_drive_number_ = -1;  // 0 for A
  int32_t device_id_ = kNoDeviceId;
  std::u16string display_line_;
  std::unique_ptr<RoboAssociationBase> robo_association_;

  mutable std::mutex mutex_;
  platform::Module module_;
  std::unique_ptr<CDRDriver> driver_;  // after the module, so that it goes first
  std::optional<std::u16string> device_bus_;
};

// What the drive list and the settings object hold.
class CSourceDriveInfo : public CRecorderInfo {
 public:
  using CRecorderInfo::CRecorderInfo;

  void SaveIdentity(CVorxPortab& store) const override { SaveAddress(store, kSection); }
  void LoadIdentity(CVorxPortab& store) override { LoadAddress(store, kSection); }

 private:
  static constexpr std::u16string_view kSection = u"SourceDrive";
};

}  // namespace vorx
