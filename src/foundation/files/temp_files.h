// Temporary files. Every file here is created exclusively, under a name that cannot be foreseen.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/files/disk_file.h"

namespace vorx {

// Both answer a new file in `directory`, open for writing and removed with the object, or null.

// It reports nowhere.
std::unique_ptr<DiskFile> CreatePortableTempFile(std::u16string_view directory, bool unbuffered);
// It reports to the thread's error list, and is unbuffered when the settings ask for that.
std::unique_ptr<DiskFile> CreateTempPFile(std::u16string_view directory);

// Makes an empty file in `directory`, named by the first three characters of `prefix`, the number
// of this process and random digits, in hexadecimal, and ".tmp". Answers its path, or an empty
// text. The caller removes the file.
std::u16string CreateEmptyTempFile(std::u16string_view directory, std::u16string_view prefix);

// Removes the files of CreateEmptyTempFile() in `directory` that are still empty and were made by
// a process that has ended: it could not remove them itself.
void RemoveEmptyTempFilesOfEndedProcesses(std::u16string_view directory);

// A path that is free at the moment, in `directory` or, when that does not exist, in the temporary
// directory; empty when there is none. No file is made, so prefer the functions above.
std::u16string MakeTempName(std::u16string_view directory, std::u16string_view prefix);

// A file that is removed when the object goes, unless it was kept. An empty path holds nothing.
class ScopedTempFile {
 public:
  explicit ScopedTempFile(std::u16string path) : path_(std::move(path)) {}
  ~ScopedTempFile();
  ScopedTempFile(const ScopedTempFile&) = delete;
  ScopedTempFile& operator=(const ScopedTempFile&) = delete;

  const std::u16string& path() const { return path_; }
  // Leaves the file, for instance once it has been moved into another's place.
  void Keep() { path_.clear(); }

 private:
  std::u16string path_;
};

// The name of an empty file in the temporary directory, made when it is first asked for.
class TempFileName {
 public:
  // A registered file is removed when the library is unloaded.
  explicit TempFileName(bool registered) : registered_(registered) {}

  // Empty when no file can be made.
  const std::u16string& MakeTempFileName();

 private:
  const bool registered_;
  std::u16string name_;
};

}  // namespace vorx
