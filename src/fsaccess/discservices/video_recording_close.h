// Closing rewritable DVDs that video recorders write. Each call holds the drive for its whole run,
// on the caller's thread, and releases it on every path.
#pragma once

#include <cstdint>
#include <string_view>

#include "contracts/progress.h"
#include "vorx/video_recording.h"

namespace vorx {

class CRecorderInfo;

// Passes a task's progress on to the caller's callback as a percentage.
class VideoRecordingProgress final : public CAbstractUnspecProgress {
 public:
  static constexpr uint32_t kPercent = 100;

  VideoRecordingProgress(VORX_VR_PROGRESS_CALLBACK callback, intptr_t user)
      : callback_(callback), user_(user) {}

  void Idle() override {}
  bool SetProgress(uint32_t done, uint32_t total) override;
  void Report(uint32_t percent) { SetProgress(percent, kPercent); }

 private:
  VORX_VR_PROGRESS_CALLBACK callback_;
  intptr_t user_;
};

// An error entry of these services, fatal, with the given line.
void AddVideoRecordingError(std::u16string_view text, int32_t source_line);

// Closes the last session, and with `finalize` the disc. The callback hears 0, 2, the progress of
// the drive's work as its expected time passes, and 100.
bool FinalizeVideoRecordingDisc(CRecorderInfo* device, bool finalize,
                                VORX_VR_PROGRESS_CALLBACK callback, intptr_t user);

// Whether the last session of the disc is closed.
bool IsVideoRecordingDiscFinalized(CRecorderInfo* device);

// From now on the services use the values of HD DVD-VR; nothing switches them back.
void SelectHdDvdVideoRecording();
bool IsHdDvdVideoRecording();

}  // namespace vorx
