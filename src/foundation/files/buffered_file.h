// Disk files that go through the system's cache. They have no buffer of their own: each transfer is
// one system call on the caller's memory.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/files/disk_file.h"

namespace vorx {

class BufferedFile : public DiskFile {
 public:
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  // Zero-fills the part of the buffer that it cannot deliver.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetPosition(uint64_t* position) override;
  FileError Close() override;

 protected:
  using DiskFile::DiskFile;

  platform::SystemError SizeOfOpenFile(uint64_t* size) override { return file_.GetSize(size); }
  // Makes the open file end at the position.
  FileError Truncate();
};

// Opens at its first operation and reports to a sink. CPortableFile is made of it.
class CPortableWinPFile : public BufferedFile {
 public:
  CPortableWinPFile(std::u16string_view path, FileMode mode,
                    ExistingFile existing = ExistingFile::Empty,
                    CAbstractErrorReporter* sink = nullptr);

  // The copy is closed and has no sink.
  std::unique_ptr<PFile> Clone() override;
  // Changes nothing in a closed file, and answers the last error.
  FileError SetEnd() override;

 private:
  platform::SystemError OpenHandle(platform::FileOptions options) override;
};

// Opens at once, so GetError() tells whether it can be used, and adds its failures to the thread's
// error list.
class CWinPFile : public BufferedFile {
 public:
  CWinPFile(std::u16string_view path, FileMode mode, ExistingFile existing = ExistingFile::Empty);

  std::unique_ptr<PFile> Clone() override;
  // These two fail on a closed file.
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override;

 private:
  platform::SystemError OpenHandle(platform::FileOptions options) override;
};

using CPortableWinPTmpPFile = TemporaryFile<CPortableWinPFile>;
using CWinPTmpPFile = TemporaryFile<CWinPFile>;

}  // namespace vorx
