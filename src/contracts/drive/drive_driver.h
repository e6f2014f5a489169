// The connection to one drive, or to the image recorder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/drive/drive_error.h"
#include "contracts/drive/drive_property.h"
#include "contracts/drive/drive_records.h"
#include "contracts/drive/track_info.h"
#include "formats/mmc/atip.h"
#include "formats/mmc/configuration.h"
#include "formats/mmc/disc_information.h"
#include "formats/mmc/disc_structures.h"
#include "formats/mmc/toc.h"
#include "formats/mmc/track_information.h"
#include "support/errors/error.h"

namespace vorx {

// A drive's failure in the error list. Its text is the message file's.
class CDriveErrorEntry : public CVorxError {
 public:
  CDriveErrorEntry(std::u16string_view source, int32_t line, DriveError error);
  std::u16string GetTypeName() const override { return u"CDR"; }
};

// Any thread may call any operation. A failure adds no error entry by itself: the caller, who knows
// whether it matters, hands it to ReportError(). What a drive cannot do answers NotImplemented.
// Time-outs are in milliseconds, speeds in KB/s.
class CDRDriver {
 public:
  virtual ~CDRDriver() = default;

  // Adds a fatal "CDR" entry to the calling thread's error list.
  virtual void ReportError(std::u16string_view source, int32_t line, DriveError error);
  // Of the last command that failed.
  virtual DriveError GetLastError() = 0;

  // Properties. A null `value` only asks whether the property can be read.
  virtual DriveError QueryProperty(DriveProperty property, int32_t* value) = 0;
  virtual DriveError SetProperty(DriveProperty property, int32_t value) = 0;
  virtual DriveError GetPropertyPtr(DriveProperty property, void** value) = 0;
  virtual DriveError SetPropertyPtr(DriveProperty property, void* value) = 0;
  virtual std::optional<std::string> GetText(DriveProperty property) = 0;
  virtual std::vector<int32_t> GetList(DriveProperty) { return {}; }
  // 0 when it cannot be read.
  int32_t GetProperty(DriveProperty property);
  bool IsImageRecorder() { return GetProperty(DriveProperty::IsImageRecorder) != 0; }
  virtual InterfaceKind GetInterfaceKind() { return InterfaceKind::Unknown; }

  // Readiness and the tray.
  virtual DriveError TestUnitReady() = 0;
  // Waits while the drive is becoming ready; an empty drive answers at once.
  virtual DriveError WaitUnitReady(int32_t timeout) = 0;
  // Waits for the running command to end, and makes this the time-out of later ones.
  virtual DriveError SetTimeout(int32_t timeout) = 0;
  // With `immediate` they do not wait for the tray to arrive.
  virtual DriveError Eject(bool immediate) = 0;
  virtual DriveError Load(bool immediate) = 0;
  virtual DriveError LockMedium(bool prevent_removal) = 0;
  // Forgets what it knows of the disc, and what a simulation left in the drive.
  virtual DriveError Reset() = 0;

  // The medium. Fills the two masks of the drive even when it is empty; `in_drive` is then NONE.
  virtual DriveError GetMediumTypes(MediumTypes& types) = 0;
  virtual DriveError GetCapacity(DiscCapacity& capacity) = 0;
  virtual DriveError GetNextWritableAddress(TRACKMODE mode, AddressMethod method,
                                            int32_t& block) = 0;
  // The blocks that the recorded sessions take up, to where the next one would begin; 0 on an
  // overwritable disc. A disc that can never be written again gives them too, but answers
  // DiscClosed.
  virtual DriveError ReadDiscStatus(int32_t& used_blocks) = 0;
  // Null without a readable disc. Without `reread` the driver may answer what it last read.
  virtual std::unique_ptr<CTrackInfo> GetDiscInfo(bool reread) = 0;
  // Whether the disc in the drive can be erased now; none without a disc.
  virtual std::optional<bool> IsDiscErasable() { return std::nullopt; }
  virtual DriveError GetRewritableInfo(RewritableInfo&) { return kAbsent; }
  virtual bool NeedsPseudoOverwrite() { return false; }

  // The drive's own answers, as MMC's records.
  virtual DriveError GetCurrentProfile(mmc::Profile& /*profile*/) { return kAbsent; }
  // Nothing when the drive does not have the feature.
  virtual DriveError GetFeature(mmc::Feature, std::optional<mmc::FeatureDescriptor>&) {
    return kAbsent;
  }
  virtual DriveError ReadDiscInformation(mmc::DiscInformation&) { return kAbsent; }
  virtual DriveError ReadTrackInformation(uint32_t /*number*/, TrackAddressing,
                                          mmc::TrackInformation&) {
    return kAbsent;
  }
  // The tracks or the sessions.
  virtual DriveError ReadToc(mmc::TocFormat, uint8_t /*track_or_session*/, bool /*msf*/,
                             mmc::Toc&) {
    return kAbsent;
  }
  // The Q sub-channel of every session's lead-in.
  virtual DriveError ReadFullToc(mmc::FullToc&) { return kAbsent; }
  virtual DriveError ReadATIP(mmc::Atip&) { return kAbsent; }
  // {0, minutes, seconds, frames}.
  virtual DriveError ReadLeadInStart(std::array<uint8_t, 4>&) { return kAbsent; }
  virtual DriveError ReadDiscStructure(const DiscStructureRequest&, mmc::DiscStructureAnswer&) {
    return kAbsent;
  }
  // The CD-TEXT packs of the lead-in, 18 bytes each with their CRC; none on a disc without.
  virtual DriveError ReadCdText(std::vector<uint8_t>& /*packs*/) { return kAbsent; }
  // The 12 characters of a track's ISRC, and the disc's 13-digit media catalogue number, from the
  // Q sub-channel; empty when the disc records none.
  virtual DriveError ReadIsrc(int32_t /*track_number*/, std::string&) { return kAbsent; }
  virtual DriveError ReadMcn(std::string&) { return kAbsent; }

  // Reading. Blocks have the size of the selected mode: 2048 bytes unless another is selected.
  virtual DriveError SelectReadMode(TRACKMODE) { return kAbsent; }
  virtual DriveError LeaveReadMode() { return kAbsent; }
  // Around the reading of files from a disc, for drives that need a mode of their own for it. The
  // second takes what DriveProperty::ReaderMode was before.
  virtual DriveError EnterReaderMode() { return kAbsent; }
  virtual DriveError RestoreReaderMode(int32_t /*mode*/) { return kAbsent; }
  virtual DriveError SetReadSpeed(int32_t /*speed*/) { return kAbsent; }
  virtual DriveError ReadSectors(void* /*buffer*/, int32_t /*block*/, uint32_t /*count*/) {
    return kAbsent;
  }
  // With READ CD, which audio needs. Audio samples come least significant byte first.
  virtual DriveError ReadSectorsAlt(void* /*buffer*/, int32_t /*block*/, uint32_t /*count*/) {
    return kAbsent;
  }
  // Blocks of a CD of 2352 bytes as they are recorded, each followed by the sub-channel bytes
  // that `mode` asks for (GetSubChannelSize()). Audio comes in the drive's own byte order, which
  // DriveProperty::AudioByteOrder tells.
  virtual DriveError ReadCd(void* /*buffer*/, int32_t /*block*/, uint32_t /*count*/,
                            SubChannelMode /*mode*/) {
    return kAbsent;
  }

  // Writing a session:
  //   BeginSession, then for each track BeginTrack, WriteSectors in order, EndTrack; EndSession.
  // After a failure of any of them, or to give up, AbortSession() leaves the drive usable.
  // The driver writes the lead-in of a CD written at once, with the plan's CD-TEXT, and every
  // track's pause.
  virtual DriveError BeginSession(const SessionPlan& plan) = 0;
  // `first_block` is where the track's data, after its pause, must be written.
  virtual DriveError BeginTrack(size_t index, int32_t& first_block) = 0;
  // Any count is fine: within a session the driver gathers the medium's writing units, and
  // EndTrack() pads the last one and a track that is too short.
  virtual DriveError WriteSectors(const void* data, int32_t block, uint32_t count) = 0;
  virtual DriveError EndTrack() = 0;
  virtual DriveError EndSession() = 0;
  virtual void AbortSession() = 0;
  // Buffer underruns that the drive has bridged since ResetCounter(); -1 when it does not count.
  virtual int32_t GetCounter() { return -1; }
  virtual void ResetCounter() {}

  // Writing in packets: between these two, WriteSectors() takes whole units of 2048-byte blocks at
  // any address that the medium allows.
  virtual DriveError BeginRecording(uint32_t /*unit_blocks*/) { return kAbsent; }
  virtual DriveError EndRecording() { return kAbsent; }
  // Splits the open track that holds the block, so that a new one begins there.
  virtual DriveError ReserveTrackAt(int32_t /*block*/) { return kAbsent; }
  virtual DriveError CloseTrackOrSession(CloseFunction, uint32_t /*track_number*/) {
    return kAbsent;
  }

  // Erasing and formatting.
  virtual DriveError Erase(EraseMode, int32_t /*speed*/) { return kAbsent; }
  virtual int32_t GetEraseSeconds(EraseMode, int32_t /*speed*/) { return -1; }
  virtual DriveError RunFormatCommand(const FormatRequest&) { return kAbsent; }
  virtual DriveError GetFormatState(FormatState&) { return kAbsent; }

 private:
  static constexpr DriveError kAbsent = DriveError::NotImplemented;
};

struct DriveConnection {
  int32_t host = -1;
  int32_t target = 0;
  uint32_t write_buffer_size = 0;  // bytes
  std::array<uint8_t, 96> inquiry{};
};

// A driver module's one entry point. It answers null for another version or a drive that is not
// there. The caller deletes the driver before it frees the module.
inline constexpr char kConnectDriveName[] = "CDRConnectDrive";
inline constexpr uint32_t kDriverVersion = 0x1000E;
using ConnectDriveFunction = CDRDriver*(const DriveConnection& connection, uint32_t version);

// Sets the medium filter to what the drive holds, or when it is empty to all that it can write
// (or read).
DriveError SetValidMediumType(CDRDriver& driver, bool for_writing);

}  // namespace vorx
