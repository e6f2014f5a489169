// What the buffered and the unbuffered files have in common.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "foundation/files/pfile.h"
#include "platform/file.h"

namespace vorx {

class CAbstractErrorReporter;

enum class FileMode : uint32_t {
  Invalid = 0,    // every open is denied
  Read = 1,       // an existing file; others may read it too
  Write = 2,      // created or emptied when first opened; not shared
  ReadWrite = 3,  // created when missing; not shared
};

// What the mode Write does with a file that is there.
enum class ExistingFile {
  Empty,
  Keep,
  Refuse,  // kErrorFileExists; for temporary files
};

// Where a file reports failures of the system, and under which source name.
struct FileReporting {
  CAbstractErrorReporter* sink = nullptr;  // not owned; null for nowhere
  const char16_t* source_name = u"";
};

// A file on disk. After Close() the next operation opens it again, at position 0 and with its
// content kept. Once a write has failed, Close() fails too.
class DiskFile : public PFile {
 public:
  // The answer of Seek() to an origin that does not exist.
  static constexpr FileError kUnknownOrigin = 1;

  // Opens the file, unless it is open in this mode already.
  FileError Open(FileMode mode);
  FileMode mode() const { return mode_; }
  // Whether an open has been tried, with whatever result.
  bool was_tried() const { return was_tried_; }

  FileError GetError() override { return error_; }
  const char16_t* GetFileName() override { return path_.c_str(); }
  // From the end, the offset is added. The position may lie past the end.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // Leaves a closed file closed.
  FileError GetSize(uint64_t* size) override;
  FileError Delete() override;
  PFileLocation GetDriveLocation() override;

 protected:
  DiskFile(std::u16string_view path, FileMode mode, ExistingFile existing, FileReporting reporting);

  // Completes the options that follow from the mode, and opens file_.
  virtual platform::SystemError OpenHandle(platform::FileOptions options) = 0;
  virtual platform::SystemError SizeOfOpenFile(uint64_t* size) = 0;

  // Opens a closed file at the position it was left with.
  FileError EnsureOpen();
  // Closes file_; answers the first failure to write, or else that to close.
  FileError CloseHandle();

  // Keeps the outcome of a system call as the last error, reports a failure, and answers it.
  FileError Record(FileError error, std::source_location site = std::source_location::current());
  // The same for a call whose failure means that data did not reach the file.
  FileError RecordWrite(FileError error,
                        std::source_location site = std::source_location::current());
  FileError KeepWriteError(FileError error);

  const std::u16string path_;
  platform::File file_;
  uint64_t position_ = 0;
  FileError error_ = kFileOk;

 private:
  platform::FileOptions OptionsForMode() const;

  const FileReporting reporting_;
  FileMode mode_;
  ExistingFile existing_;
  bool was_tried_ = false;
  FileError write_error_ = kFileOk;
};

// A disk file of the class `Base` that is removed with the object. It is a new file for writing;
// Open() it in another mode to read it back. A file that has the name already is left alone.
template <typename Base>
class TemporaryFile : public Base {
 public:
  explicit TemporaryFile(std::u16string_view path)
      : Base(path, FileMode::Write, ExistingFile::Refuse),
        created_((this->was_tried() ? this->GetError() : this->Open(FileMode::Write)) == kFileOk) {}
  ~TemporaryFile() override {
    if (created_ && (!deleted_ || this->file_.is_open())) Base::Delete();
  }

  FileError Delete() override {
    if (!created_) return kFileFailed;
    const FileError error = Base::Delete();
    deleted_ = error == kFileOk;
    return error;
  }

 private:
  const bool created_;
  bool deleted_ = false;
};

}  // namespace vorx
