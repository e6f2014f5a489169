// The driver of the virtual recorder whose disc is a file.
#pragma once

#include <map>
#include <mutex>

#include "contracts/drive/drive_driver.h"
#include "foundation/files/pfile.h"
#include "modules/imagerecorder/engine_image_writer.h"
#include "modules/imagerecorder/image_draft.h"

namespace vorx::imagerecorder {

// It always holds an empty medium of the kind that its filter asks for. A session is written beside
// the attached file and replaces it only when it has ended, so that part of an image is never taken
// for a whole one: one that is given up, or whose process dies, leaves the file as it was. A link
// stays a link; the image replaces the file that it leads to.
class ImageRecorder final : public CDRDriver {
 public:
  DriveError GetLastError() override;

  DriveError QueryProperty(DriveProperty property, int32_t* value) override;
  DriveError SetProperty(DriveProperty property, int32_t value) override;
  DriveError GetPropertyPtr(DriveProperty property, void** value) override;
  DriveError SetPropertyPtr(DriveProperty property, void* value) override;
  std::optional<std::string> GetText(DriveProperty property) override;

  DriveError TestUnitReady() override { return DriveError::Ok; }
  DriveError WaitUnitReady(int32_t) override { return DriveError::Ok; }
  DriveError SetTimeout(int32_t) override { return DriveError::Ok; }
  DriveError Eject(bool) override { return DriveError::Ok; }
  DriveError Load(bool) override { return DriveError::Ok; }
  DriveError LockMedium(bool prevent_removal) override;
  DriveError Reset() override { return DriveError::Ok; }

  DriveError GetMediumTypes(MediumTypes& types) override;
  DriveError GetCapacity(DiscCapacity& capacity) override;
  DriveError GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t& block) override;
  DriveError ReadDiscStatus(int32_t& used_blocks) override;
  std::unique_ptr<CTrackInfo> GetDiscInfo(bool reread) override;
  DriveError ReadSectors(void* buffer, int32_t block, uint32_t count) override;

  DriveError BeginSession(const SessionPlan& plan) override;
  DriveError BeginTrack(size_t index, int32_t& first_block) override;
  DriveError WriteSectors(const void* data, int32_t block, uint32_t count) override;
  DriveError EndTrack() override;
  DriveError EndSession() override;
  void AbortSession() override;

  // Block by block, in any order: what is never written reads as zeros. The image is complete
  // once the disc is closed; recording that ends before leaves the file as it was.
  DriveError BeginRecording(uint32_t unit_blocks) override;
  DriveError EndRecording() override;
  DriveError CloseTrackOrSession(CloseFunction function, uint32_t track_number) override;

 private:
  enum class Session { None, Simulating, Writing, Recording };

  // These expect the lock to be held.
  DISC_MEDIA_TYPE GetMedium() const;
  std::optional<int32_t> GetValue(DriveProperty property) const;
  DriveError Failed(DriveError error) { return last_error_ = error; }
  // A failure goes on the error list with the file's name and the system's reason.
  DriveError ReportFileResult(FileError error);
  // Where the session's sectors go.
  PFile& Output() { return draft_ ? draft_->file() : *file_; }
  DriveError BeginImage();
  DriveError ContinueImage();
  FileError CopyEarlierSessions();
  FileError EndImage();
  // The description that ends an image of the engine's own format.
  FileError WriteDescription();
  void GiveUpImage();
  DriveError WriteAt(const void* data, int32_t block, uint32_t count);

  std::mutex mutex_;
  PFile* file_ = nullptr;
  std::unique_ptr<ImageDraft> draft_;  // while a session is written aside
  void* progress_ = nullptr;
  std::map<DriveProperty, int32_t> settable_ = {
      {DriveProperty::MediumFilter, static_cast<int32_t>(DISC_MEDIA_TYPE::CD)},
      {DriveProperty::HasOutputFile, 0},
      {DriveProperty::OutputIsIso, 0},
      {DriveProperty::SelectedWriteSpeed, kMaxSpeed},
      {DriveProperty::CheckSupportedMedia, 0},
      {DriveProperty::SpecialMode, 0},
      {DriveProperty::TrayLocked, 0},
      {DriveProperty::BurnLock, 0},
      {DriveProperty::Busy, 0},
      {DriveProperty::MediumChangeLock, 0},
      {DriveProperty::EjectOnUnlock, 0},
      {DriveProperty::LayerBreak, 0},
  };
  Session session_ = Session::None;
  int64_t next_block_ = 0;
  // For an image of the engine's own format; an ISO image has one track of 2048-byte blocks.
  std::optional<EngineImageWriter> engine_image_;
  uint32_t block_size_ = 2048;
  int64_t track_end_ = 0;  // of an image of the engine's own format, whose tracks have sizes
  bool image_ended_in_burn_ = false;  // of the engine's own format, which a later session continues
  DriveError last_error_ = DriveError::Ok;
};

}  // namespace vorx::imagerecorder
