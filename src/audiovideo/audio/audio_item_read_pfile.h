// The CD audio of an audio track, as a read-only file.
#pragma once

#include <memory>
#include <string>

#include "foundation/files/pfile.h"

namespace vorx {

class CAbstractAudioItem;

// Opens the item at the first read or seek and closes it with the file. Only Read(), Seek() from
// the start, GetSize() and Close() do anything. The item must outlive the file unless the file
// owns it. One thread at a time.
class CAudioItemReadPFile final : public PFile {
 public:
  // Scans the item's source; GetError() tells whether that worked.
  CAudioItemReadPFile(std::u16string_view name, CAbstractAudioItem* item, bool owns_item);
  ~CAudioItemReadPFile() override;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  // A failure of the item's source fails the read.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return scanned_ ? kFileOk : kFileFailed; }
  FileError GetPosition(uint64_t*) override { return kFileFailed; }
  // From the start only, in bytes of CD audio of the source.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override { return name_.c_str(); }
  // Of the part of the source that is written.
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  bool EnsureOpen();

  bool scanned_ = false;
  bool opened_ = false;
  std::u16string name_;
  CAbstractAudioItem* item_;
  std::unique_ptr<CAbstractAudioItem> owned_;
};

}  // namespace vorx
