// The file by which programs hold a drive against each other. The holder locks it and leaves its
// name in it. The locking service takes drives through it; drivers only look.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/lock_file.h"

namespace vorx {

struct DriveLockHolder {
  std::string name;  // as the holder gave it; empty when it cannot be told
  uint32_t id = 0;   // its process
};

// Any thread may use it.
class DriveLockFile {
 public:
  // Null when there is no drive "CdRom<number>" or its file cannot be opened.
  static std::unique_ptr<DriveLockFile> Open(int number);
  explicit DriveLockFile(std::unique_ptr<platform::LockFile> file) : file_(std::move(file)) {}
  ~DriveLockFile();

  // Holds the drive for the life of this object. False when another object, in any process, does.
  bool Acquire(const std::string& name);
  DriveLockHolder ReadHolder();
  bool IsHeldByAnotherProcess();

 private:
  const std::unique_ptr<platform::LockFile> file_;
  std::mutex mutex_;
  bool held_ = false;
};

}  // namespace vorx
