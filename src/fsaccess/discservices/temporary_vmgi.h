// Preparing a DVD for a video recorder that writes it bit by bit and, at the end, puts a temporary
// video manager at its start. Runs on the caller's thread and holds the drive while it runs.
#pragma once

#include "contracts/drive/drive_driver.h"
#include "contracts/file_system/temporary_vmgi_area.h"
#include "vorx/burn.h"

namespace vorx {

class CRecorderInfo;

// The media that the services take, and how. Write-once media get their start reserved, those that
// can be overwritten get it rewritten.
inline constexpr DISC_MEDIA_TYPE kReservingMedia =
    DISC_MEDIA_TYPE::DVD_M_R | DISC_MEDIA_TYPE::DVD_M_R9;
inline constexpr DISC_MEDIA_TYPE kRewritingMedia = DISC_MEDIA_TYPE::DVD_M_RW;

// What the drive holds; NONE when it cannot tell.
DISC_MEDIA_TYPE TemporaryVmgiMediaInDrive(CDRDriver& driver);

// The caller's percentages; a null record or callback hears nothing.
class TemporaryVmgiProgress {
 public:
  explicit TemporaryVmgiProgress(const VORX_PROGRESS* record)
      : callback_(record ? record->on_percent : nullptr),
        user_(record ? record->user_data : nullptr) {}
  void Report(uint32_t percent) const {
    if (callback_) callback_(user_, percent);
  }

 private:
  decltype(VORX_PROGRESS::on_percent) callback_;
  void* user_;
};

// A DVD-R gets the start of the disc reserved; a DVD-RW is quick-formatted for overwriting and its
// start cleared. The progress record may be null.
bool PrepareTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* progress);

// Opens a DVD-RW that was finalized with a temporary video manager for further recording: the
// video manager's blocks are cleared and the UDF anchors at the end of the track erased. Fails for
// any other disc.
bool UnfinalizeTemporaryVmgiMedium(CRecorderInfo* device);

// The blocks of the temporary area that a DVD-RW's recorder keeps for itself.
inline constexpr uint64_t kKeptBlocksStart = 704;
inline constexpr uint64_t kKeptBlocksEnd = 2304;

}  // namespace vorx
