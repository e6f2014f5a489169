/*
 * Passes written audio on to a plug-in target: the constructor queries its three interfaces,
 * prepares and starts it, Write() forwards the bytes and Close() stops it. A constructor has no
 * result, so GetError() tells whether the start worked.
 */
#include "core/audio/audio_pfile.h"

namespace vorx {

CAudioPFile::CAudioPFile(audio::IUnknownBase* item, intptr_t value) {
  sink_ = audio::QueryPtr<audio::ITargetSink>(item, audio::kIidTargetSink);
  control_ = audio::QueryPtr<audio::IControl>(sink_.get(), audio::kIidControl);
  description_ = audio::QueryPtr<audio::IDescription>(sink_.get(), audio::kIidDescription);
  if (!sink_ || !control_ || !description_) return;
  started_ = description_->Prepare(value, 0) && control_->Start(0);
}

CAudioPFile::~CAudioPFile() { Close(); }

FileError CAudioPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  // The item takes a signed 32-bit length, so a larger count is refused rather than turned
  // negative.
  if (!sink_ || count > INT32_MAX) return kFileFailed;
  int32_t unused = 0;
  if (!sink_->Write(data, static_cast<int32_t>(count), &unused, 0)) return kFileFailed;
  if (written != nullptr) *written = count;
  return kFileOk;
}

FileError CAudioPFile::Read(void*, uint32_t, uint32_t* read) {
  if (read != nullptr) *read = 0;
  return kFileOk;
}

FileError CAudioPFile::GetError() {
  return sink_ && control_ && description_ && started_ ? kFileOk : kFileFailed;
}

FileError CAudioPFile::Close() {
  if (!started_ || !control_) return kFileOk;
  // Cleared before Stop(), so the destructor does not stop the item again, even after a failure.
  // GetError() answers kFileFailed from here on.
  started_ = false;
  return control_->Stop(0) ? kFileOk : kFileFailed;
}

}  // namespace vorx
