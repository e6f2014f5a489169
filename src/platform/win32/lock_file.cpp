#include "platform/lock_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

// Locked bytes cannot be read by others, so the locked one lies far behind the content.
constexpr DWORD kLockedByte = 0x7FFFFFF0;

OVERLAPPED At(DWORD offset) {
  OVERLAPPED position{};
  position.Offset = offset;
  return position;
}

class Win32LockFile final : public LockFile {
 public:
  explicit Win32LockFile(HANDLE handle) : handle_(handle) {}
  ~Win32LockFile() override {
    unlock();  // closing alone frees the lock only some time later
    CloseHandle(handle_);
  }

  bool try_lock() override { return Lock(LOCKFILE_FAIL_IMMEDIATELY); }
  void lock() override { Lock(0); }
  void unlock() override { UnlockFile(handle_, kLockedByte, 0, 1, 0); }

  std::string Read(size_t limit) override {
    const DWORD size = GetFileSize(handle_, nullptr);
    if (size == INVALID_FILE_SIZE) return {};
    std::string content(std::min<size_t>(size, limit), '\0');
    OVERLAPPED start = At(0);
    DWORD done = 0;
    if (!ReadFile(handle_, content.data(), content.size(), &done, &start)) return {};
    content.resize(done);
    return content;
  }

  bool Replace(std::string_view content) override {
    OVERLAPPED start = At(0);
    DWORD done = 0;
    return WriteFile(handle_, content.data(), content.size(), &done, &start) &&
           done == content.size() && SetFilePointer(handle_, done, nullptr, FILE_BEGIN) == done &&
           SetEndOfFile(handle_);
  }

  std::string ReadAt(uint32_t offset, size_t size) override {
    std::string content(size, '\0');
    OVERLAPPED start = At(offset);
    DWORD done = 0;
    if (!ReadFile(handle_, content.data(), content.size(), &done, &start)) return {};
    content.resize(done);
    return content;
  }

  bool WriteAt(uint32_t offset, std::string_view content) override {
    OVERLAPPED start = At(offset);
    DWORD done = 0;
    return WriteFile(handle_, content.data(), content.size(), &done, &start) &&
           done == content.size();
  }

  // In a folder that everyone may write to, the name could be somebody's link to another file.
  bool IsPlainFile() const {
    BY_HANDLE_FILE_INFORMATION file;
    return GetFileInformationByHandle(handle_, &file) && file.nNumberOfLinks == 1 &&
           !(file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }

 private:
  bool Lock(DWORD flags) {
    OVERLAPPED position = At(kLockedByte);
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &position);
  }

  const HANDLE handle_;
};

HANDLE OpenShared(const std::u16string& path, DWORD access) {
  return CreateFileW(AsWide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::unique_ptr<LockFile> LockFile::Open(const std::u16string& path) {
  HANDLE handle = OpenShared(path, GENERIC_READ | GENERIC_WRITE);
  if (handle == INVALID_HANDLE_VALUE) handle = OpenShared(path, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto file = std::make_unique<Win32LockFile>(handle);
  if (!file->IsPlainFile()) return nullptr;
  return file;
}

}  // namespace vorx::platform
