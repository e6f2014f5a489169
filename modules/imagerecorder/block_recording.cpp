// Recording block by block, for writers that place their blocks themselves.
#include <algorithm>

#include "contracts/compilation/image_formats.h"
#include "modules/imagerecorder/image_recorder.h"
#include "platform/system_error.h"
#include "support/media_info.h"

namespace vorx::imagerecorder {
namespace {

constexpr uint32_t kBlockSize = 2048;

}  // namespace

DriveError ImageRecorder::BeginRecording(uint32_t) {
  const std::lock_guard lock(mutex_);
  // A second call while blocks are being recorded changes nothing: next_block_ keeps what was
  // written so far.
  if (session_ == Session::Recording) return DriveError::Ok;
  if (session_ != Session::None || !file_) return Failed(DriveError::ImageFileError);
  if (!IsIsoImageName(file_->GetFileName())) return Failed(DriveError::ImageFormatNotSupported);
  next_block_ = 0;
  session_ = Session::Recording;
  const DriveError error = BeginImage();
  if (error != DriveError::Ok) session_ = Session::None;
  return error;
}

// The file grows to the highest block written, and a gap in it reads as zeros.
DriveError ImageRecorder::WriteAt(const void* data, int32_t block, uint32_t count) {
  // The sum is made in 64 bits, so a large block plus a large count cannot wrap round and pass the
  // capacity test.
  const uint64_t end = static_cast<uint64_t>(block) + count;
  if (block < 0) return Failed(DriveError::InvalidWriteAddress);
  if (end > GetNum2kBlocksOfMedium(GetMedium()).value_or(0)) return Failed(DriveError::DiscFull);
  uint32_t written = 0;
  // Block 2000000 lies at byte 4096000000, beyond 32 signed bits, hence the wide product.
  FileError error = Output().Seek(SeekOrigin::Start, int64_t{block} * kBlockSize);
  if (!error) error = Output().Write(data, count * kBlockSize, &written);
  if (!error && written < count * kBlockSize) error = platform::kErrorWriteFault;
  // Blocks may come in any order: after 16 to 31 and then 0 to 15, next_block_ stays 32.
  if (!error) next_block_ = std::max<int64_t>(next_block_, static_cast<int64_t>(end));
  return ReportFileResult(error);
}

DriveError ImageRecorder::CloseTrackOrSession(CloseFunction function, uint32_t) {
  const std::lock_guard lock(mutex_);
  if (session_ != Session::Recording) return Failed(DriveError::InvalidWriteAddress);
  if (function == CloseFunction::Track) return DriveError::Ok;
  // EndImage() cuts the file at the current position. The last write may have been to a low block,
  // so without this seek higher blocks would be lost.
  FileError error = Output().Seek(SeekOrigin::Start, next_block_ * kBlockSize);
  if (!error) error = EndImage();
  if (error) {
    GiveUpImage();
    return ReportFileResult(error);
  }
  session_ = Session::None;
  return DriveError::Ok;
}

// Recording that ends before the disc is closed leaves no image.
DriveError ImageRecorder::EndRecording() {
  const std::lock_guard lock(mutex_);
  // After a CloseTrackOrSession() that ended the image, session_ is None and the finished image
  // stays.
  if (session_ == Session::Recording) GiveUpImage();
  return DriveError::Ok;
}

}  // namespace vorx::imagerecorder
