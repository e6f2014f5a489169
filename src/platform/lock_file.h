// A small file that processes lock against each other and leave a note in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorx::platform {

// The lock belongs to the object, not to a thread or a process: two objects of one process exclude
// each other, any thread may unlock, and the system unlocks when the holder dies.
class LockFile {
 public:
  // Creates the file when it is missing. A file of another user may open for locking and reading
  // only. Links are not followed. Null on failure.
  static std::unique_ptr<LockFile> Open(const std::u16string& path);
  virtual ~LockFile() = default;

  virtual bool try_lock() = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;

  // The content, up to `limit` bytes. It can be read while another holds the lock.
  virtual std::string Read(size_t limit) = 0;
  virtual bool Replace(std::string_view content) = 0;
  // A part of the content: fewer bytes come only at the end. Writing leaves the rest as it was.
  virtual std::string ReadAt(uint32_t offset, size_t size) = 0;
  virtual bool WriteAt(uint32_t offset, std::string_view content) = 0;
};

}  // namespace vorx::platform
