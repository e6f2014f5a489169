// The write-only file through which extraction hands CD audio to a target item of the audio
// plug-ins (VorxAudioCreateTargetItem).
#pragma once

#include <cstdint>
#include <memory>

#include "contracts/audio/audio_plugins.h"
#include "foundation/files/pfile.h"

namespace vorx {

class CAudioPFile final : public PFile {
 public:
  // Prepares the item with `value` (what the extraction request carries with the item: for the
  // WAV target, the address of the UTF-16 path to write) and starts it. The item stays the
  // caller's; this object holds its own references.
  CAudioPFile(audio::IUnknownBase* item, intptr_t value);
  // Stops the item when it was started and not closed.
  ~CAudioPFile() override;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  // Hands all bytes to the item; kFileFailed when it refuses them. Whole frames of 4 bytes.
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void*, uint32_t, uint32_t* read) override;
  // kFileOk only when the item was prepared and started.
  FileError GetError() override;
  FileError GetPosition(uint64_t*) override { return kFileOk; }
  FileError Seek(SeekOrigin, int64_t) override { return kFileOk; }
  // Stops the item, which completes what it wrote; kFileFailed when that fails.
  FileError Close() override;
  const char16_t* GetFileName() override { return u""; }
  FileError GetSize(uint64_t*) override { return kFileOk; }
  FileError SetEnd() override { return kFileOk; }
  FileError Delete() override { return kFileOk; }

 private:
  audio::ComPtr<audio::ITargetSink> sink_;
  audio::ComPtr<audio::IControl> control_;
  audio::ComPtr<audio::IDescription> description_;
  bool started_ = false;
};

}  // namespace vorx
