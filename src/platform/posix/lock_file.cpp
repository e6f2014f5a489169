#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr mode_t kForAllUsers = 0666;

class PosixLockFile final : public LockFile {
 public:
  explicit PosixLockFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixLockFile() override {
    unlock();  // a child between fork and exec shares the descriptor, and would keep the lock
    close(descriptor_);
  }

  bool try_lock() override { return flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }
  void lock() override {
    while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  void unlock() override { flock(descriptor_, LOCK_UN); }

  std::string Read(size_t limit) override {
    struct stat status;
    if (fstat(descriptor_, &status) != 0) return {};
    std::string content(std::min<size_t>(status.st_size, limit), '\0');
    content.resize(std::max<ssize_t>(pread(descriptor_, content.data(), content.size(), 0), 0));
    return content;
  }

  bool Replace(std::string_view content) override {
    const auto size = static_cast<ssize_t>(content.size());
    return pwrite(descriptor_, content.data(), size, 0) == size &&
           ftruncate(descriptor_, size) == 0;
  }

  std::string ReadAt(uint32_t offset, size_t size) override {
    std::string content(size, '\0');
    content.resize(std::max<ssize_t>(pread(descriptor_, content.data(), size, offset), 0));
    return content;
  }

  bool WriteAt(uint32_t offset, std::string_view content) override {
    const auto size = static_cast<ssize_t>(content.size());
    return pwrite(descriptor_, content.data(), size, offset) == size;
  }

  // In a folder that everyone may write to, the name could be somebody's link to another file.
  bool IsPlainFile() const {
    struct stat status;
    return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
  }

 private:
  const int descriptor_;
};

int CreateOrOpen(const char* path) {
  int descriptor = open(path, kOpenFlags | O_RDWR | O_CREAT | O_EXCL, kForAllUsers);
  if (descriptor >= 0) {
    fchmod(descriptor, kForAllUsers);  // in spite of the umask
    return descriptor;
  }
  descriptor = open(path, kOpenFlags | O_RDWR);
  return descriptor >= 0 ? descriptor : open(path, kOpenFlags | O_RDONLY);
}

}  // namespace

std::unique_ptr<LockFile> LockFile::Open(const std::u16string& path) {
  const int descriptor = CreateOrOpen(ToUtf8(path).c_str());
  if (descriptor < 0) return nullptr;
  auto file = std::make_unique<PosixLockFile>(descriptor);
  if (!file->IsPlainFile()) return nullptr;
  return file;
}

}  // namespace vorx::platform
