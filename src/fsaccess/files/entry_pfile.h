#pragma once

#include <memory>
#include <string>

#include "foundation/files/pfile.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// A file of a file-system driver, for reading. The driver must outlive it. Every failure is
// kFileFailed.
class CVorxFileSystemEntryPFile final : public PFile {
 public:
  // Keeps a clone of the entry. GetError() tells whether it is a file that can be opened.
  explicit CVorxFileSystemEntryPFile(IVorxFileSystemEntry* entry);

  std::unique_ptr<PFile> Clone() override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return usable_ ? kFileOk : kFileFailed; }
  FileError GetPosition(uint64_t* position) override;
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // The next operation opens the file again, at its start.
  FileError Close() override;
  const char16_t* GetFileName() override { return name_.c_str(); }
  FileError GetSize(uint64_t* size) override;

  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  bool Open();

  VorxPtr<IVorxFileSystemEntry> entry_;
  VorxPtr<IVorxFileSystemFileHandle> handle_;
  std::u16string name_;
  bool usable_ = false;
};

}  // namespace vorx
