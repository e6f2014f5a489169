// The file object for a path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/files/pfile.h"
#include "foundation/paths/dir_entry.h"
#include "foundation/time/portable_time.h"
#include "platform/flags.h"

namespace vorx {

class CAbstractErrorReporter;
class DiskFile;

// One of the first three, optionally with Unbuffered. With anything else every open is denied.
enum class OpenMode : uint32_t {
  Read = 1,       // an existing file; others may read it too
  Write = 2,      // created or emptied by the first operation; not shared
  ReadWrite = 4,  // created when missing; not shared
  Unbuffered = 8,
};
VORX_FLAG_OPERATORS(OpenMode);

// Opens at the first operation that needs it, and again (at position 0, content kept) after
// Close(). Failures of the system are reported to the sink of SetPortableFileErrorSink().
//
// Each Read() and Write() is one system call straight on the caller's memory; Seek() from the start
// and GetPosition() are none. Read() zero-fills the part of the buffer that it cannot deliver, so
// ask for no more than the file holds where speed matters.
class CPortableFile : public PFile {
 public:
  // The path is made absolute. The disk is not touched.
  CPortableFile(std::u16string_view path, OpenMode mode);
  ~CPortableFile() override;
  // Takes the other's path and mode, and closes its own file.
  CPortableFile& operator=(const CPortableFile& other);

  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  // In the mode Read this tries the first open, so that 0 means the file can be read. It never
  // creates or empties a file; Open() does.
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is added.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // Fails if any write has failed.
  FileError Close() override;
  const char16_t* GetFileName() override { return path_.c_str(); }
  // Leaves a closed file closed.
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override;
  FileError Delete() override;
  PFileLocation GetDriveLocation() override;

  // Opens the file now.
  FileError Open();
  // Closes the file, and answers how that went; the next operation opens it in the new mode.
  FileError SetOpenMode(OpenMode mode);
  OpenMode GetOpenMode() const { return mode_; }

  const std::u16string& GetPath() const { return path_; }
  std::u16string GetLeafName() const;

  // These open nothing, and each is one system call: for several facts use GetFileInfo().
  bool Exists() const;
  bool IsDirectory() const;
  bool GetAttributes(uint32_t* attributes) const;
  void SetAttributes(uint32_t attributes) const;
  bool GetFileInfo(FileInfoRecord* info) const;
  // The default time when the file is not found.
  CPortableTime GetCreationTime() const;
  CPortableTime GetLastAccessTime() const;
  CPortableTime GetLastWriteTime() const;

  // The entries of the directory at this path.
  std::unique_ptr<CDirEntry> EnumerateDirectory(std::u16string_view pattern = u"*",
                                                const EntryFilter& filter = {}) const;

 private:
  DiskFile& inner();
  FileInfoRecord info() const;

  std::u16string path_;
  OpenMode mode_;
  std::unique_ptr<DiskFile> inner_;
};

// Stands in where there is no file.
class CPortableInvalidFile : public CPortableFile {
 public:
  CPortableInvalidFile() : CPortableFile(u"", OpenMode::ReadWrite) {}
};

// Where portable files report from now on; null for nowhere. The sink must outlive those files.
void SetPortableFileErrorSink(CAbstractErrorReporter* sink);

}  // namespace vorx
