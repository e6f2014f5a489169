#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/file_system.h"
#include "platform/posix/native_path.h"

namespace vorx::platform {
namespace {

// The kernel cuts transfers short at just under 2 GiB.
constexpr size_t kLargestTransfer = 1 << 30;

// Who in this process has which file open. It goes by path, so that opening a file for reading
// stays a single system call. The paths are spread over shards by their hash, so that threads
// that open many files at once seldom wait for each other.
class ShareTable {
 public:
  // Never destroyed, since files may be closed while the process ends.
  static ShareTable& Instance() {
    static ShareTable& table = *new ShareTable;
    return table;
  }

  bool Claim(const std::string& path, bool exclusive) {
    Shard& shard = ShardOf(path);
    const std::lock_guard lock(shard.mutex);
    Use& use = shard.uses[path];
    if (use.count > 0 && (exclusive || use.exclusive)) return false;
    use = {use.count + 1, exclusive};
    return true;
  }

  void Release(const std::string& path) {
    Shard& shard = ShardOf(path);
    const std::lock_guard lock(shard.mutex);
    const auto use = shard.uses.find(path);
    if (--use->second.count == 0) shard.uses.erase(use);
  }

 private:
  struct Use {
    int count = 0;
    bool exclusive = false;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Use> uses;
  };
  static constexpr size_t kShards = 16;

  Shard& ShardOf(const std::string& path) {
    return shards_[std::hash<std::string>{}(path) % kShards];
  }

  std::array<Shard, kShards> shards_;
};

template <typename Call>
auto Uninterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

SystemError ErrorOf(int result) { return result == 0 ? kSuccess : LastSystemError(); }

int OpenFlags(const FileOptions& options) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // opening a pipe must not wait for its other end
  if (options.access == FileAccess::Write) flags |= O_WRONLY;
  if (options.access == FileAccess::ReadWrite) flags |= O_RDWR;
  if (options.creation != FileCreation::OpenExisting) flags |= O_CREAT;
  if (options.creation == FileCreation::CreatePrivate) flags |= O_EXCL;
  return flags;
}

// Takes the file from other writers, and only then empties it.
SystemError PrepareForWriting(int descriptor, FileCreation creation) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return LastSystemError();
  if (!S_ISREG(status.st_mode)) return kSuccess;
  // Any other failure is a volume without locks.
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return kErrorSharingViolation;
  }
  const bool must_empty = creation == FileCreation::CreateOrEmpty && status.st_size > 0;
  return must_empty ? ErrorOf(ftruncate(descriptor, 0)) : kSuccess;
}

// A volume that has no direct access refuses this, and goes on using the cache.
void BypassCache(int descriptor) { fcntl(descriptor, F_SETFL, O_NONBLOCK | O_DIRECT); }

}  // namespace

SystemError File::Open(std::u16string_view path, const FileOptions& options) {
  Close();
  std::string name = path.starts_with(u'/') ? NativePath(path) : NativePath(AbsolutePath(path));
  const bool writes = options.access != FileAccess::Read;
  if (!ShareTable::Instance().Claim(name, writes)) return kErrorSharingViolation;

  const mode_t mode = options.creation == FileCreation::CreatePrivate ? 0600 : 0666;
  const int descriptor =
      Uninterrupted([&] { return open(name.c_str(), OpenFlags(options), mode); });
  if (descriptor < 0) {
    const SystemError error = LastPathError(name);
    ShareTable::Instance().Release(name);
    return error;
  }
  handle_ = descriptor;
  shared_name_ = std::move(name);

  const SystemError error = writes ? PrepareForWriting(descriptor, options.creation) : kSuccess;
  if (error) {
    Close();
  } else if (options.unbuffered) {
    BypassCache(descriptor);
  }
  return error;
}

SystemError File::Close() {
  if (!is_open()) return kSuccess;
  const SystemError error = ErrorOf(close(static_cast<int>(std::exchange(handle_, kNoHandle))));
  ShareTable::Instance().Release(shared_name_);
  return error;
}

SystemError File::ReadAt(uint64_t offset, void* buffer, size_t count, size_t* read) const {
  for (*read = 0; *read < count;) {
    const size_t wanted = std::min(count - *read, kLargestTransfer);
    const ssize_t got = Uninterrupted([&] {
      return pread(static_cast<int>(handle_), static_cast<char*>(buffer) + *read, wanted,
                   static_cast<off_t>(offset + *read));
    });
    if (got < 0) return LastSystemError();
    *read += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < wanted) break;
  }
  return kSuccess;
}

SystemError File::WriteAt(uint64_t offset, const void* data, size_t count, size_t* written) const {
  for (*written = 0; *written < count;) {
    const ssize_t put = Uninterrupted([&] {
      return pwrite(static_cast<int>(handle_), static_cast<const char*>(data) + *written,
                    count - *written, static_cast<off_t>(offset + *written));
    });
    if (put <= 0) return put < 0 ? LastSystemError() : kErrorWriteFault;
    *written += static_cast<size_t>(put);
  }
  return kSuccess;
}

SystemError File::GetSize(uint64_t* size) const {
  struct stat status;
  if (fstat(static_cast<int>(handle_), &status) != 0) return LastSystemError();
  if (S_ISDIR(status.st_mode)) return kErrorAccessDenied;
  *size = static_cast<uint64_t>(status.st_size);
  return kSuccess;
}

SystemError File::SetSize(uint64_t size) const {
  return ErrorOf(Uninterrupted(
      [&] { return ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)); }));
}

SystemError File::Sync() const { return ErrorOf(fsync(static_cast<int>(handle_))); }

std::FILE* CreateTextStream(std::u16string_view path) {
  return std::fopen(NativePath(path).c_str(), "we");
}

}  // namespace vorx::platform
