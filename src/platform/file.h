// An open file of the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace vorx::platform {

enum class FileAccess { Read, Write, ReadWrite };

enum class FileCreation {
  OpenExisting,
  OpenOrCreate,
  CreateOrEmpty,
  CreatePrivate,  // kErrorFileExists when the name is taken; closed to other users
};

enum class AccessPattern { Unknown, Sequential, Random };

struct FileOptions {
  FileAccess access = FileAccess::Read;
  FileCreation creation = FileCreation::OpenExisting;
  AccessPattern pattern = AccessPattern::Unknown;
  // Bypasses the system's cache. Offsets, counts and memory addresses must then be multiples of
  // the volume's sector size (see QuerySectorSize()).
  bool unbuffered = false;
};

// A file has any number of readers or a single writer; an open against that rule answers
// kErrorSharingViolation and leaves the file's content alone. Windows enforces the rule for all
// processes. POSIX enforces it between writers, and for readers within this process by path.
//
// There is no file pointer, and every operation is one system call as a rule, so ReadAt() and
// WriteAt() may run on several threads at once.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes the file that was open. The path may be longer than MAX_PATH.
  SystemError Open(std::u16string_view path, const FileOptions& options = {});
  // The file is closed whatever the answer.
  SystemError Close();
  bool is_open() const { return handle_ != kNoHandle; }

  // Fewer bytes than `count` come only at the end of the file.
  SystemError ReadAt(uint64_t offset, void* buffer, size_t count, size_t* read) const;
  // Succeeds only when all bytes were written. A gap before `offset` reads as zeros.
  SystemError WriteAt(uint64_t offset, const void* data, size_t count, size_t* written) const;

  SystemError GetSize(uint64_t* size) const;
  SystemError SetSize(uint64_t size) const;
  // Waits until what was written is on the medium.
  SystemError Sync() const;

 private:
  static constexpr intptr_t kNoHandle = -1;

  intptr_t handle_ = kNoHandle;
  std::string shared_name_;  // under which the POSIX back end has recorded this use
};

// Creates or empties a file, and opens it as a C stream in text mode. Null on failure.
std::FILE* CreateTextStream(std::u16string_view path);

}  // namespace vorx::platform
