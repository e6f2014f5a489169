#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/native_path.h"

namespace vorx::platform {
namespace {

// Network volumes refuse much larger requests for lack of kernel memory.
constexpr size_t kLargestTransfer = 16 << 20;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD AccessRights(FileAccess access) {
  if (access == FileAccess::ReadWrite) return GENERIC_READ | GENERIC_WRITE;
  return access == FileAccess::Read ? GENERIC_READ : GENERIC_WRITE;
}

DWORD Disposition(FileCreation creation) {
  switch (creation) {
    case FileCreation::OpenOrCreate: return OPEN_ALWAYS;
    case FileCreation::CreateOrEmpty: return CREATE_ALWAYS;
    case FileCreation::CreatePrivate: return CREATE_NEW;
    case FileCreation::OpenExisting: break;
  }
  return OPEN_EXISTING;
}

DWORD Flags(const FileOptions& options) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (options.pattern == AccessPattern::Sequential) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
  if (options.pattern == AccessPattern::Random) flags |= FILE_FLAG_RANDOM_ACCESS;
  if (options.unbuffered) flags |= FILE_FLAG_NO_BUFFERING;
  return flags;
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

}  // namespace

SystemError File::Open(std::u16string_view path, const FileOptions& options) {
  Close();
  const std::wstring name = NativePath(path);
  const DWORD sharing = options.access == FileAccess::Read ? FILE_SHARE_READ : 0;
  handle_ = reinterpret_cast<intptr_t>(CreateFileW(name.c_str(), AccessRights(options.access),
                                                   sharing, nullptr, Disposition(options.creation),
                                                   Flags(options), nullptr));
  return ErrorOf(is_open());
}

SystemError File::Close() {
  return is_open() ? ErrorOf(CloseHandle(AsHandle(std::exchange(handle_, kNoHandle)))) : kSuccess;
}

SystemError File::ReadAt(uint64_t offset, void* buffer, size_t count, size_t* read) const {
  for (*read = 0; *read < count;) {
    const DWORD wanted = std::min(count - *read, kLargestTransfer);
    OVERLAPPED place = At(offset + *read);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), static_cast<char*>(buffer) + *read, wanted, &got, &place)) {
      const SystemError error = LastSystemError();
      return error == kErrorEndOfFile ? kSuccess : error;
    }
    *read += got;
    if (got < wanted) break;
  }
  return kSuccess;
}

SystemError File::WriteAt(uint64_t offset, const void* data, size_t count, size_t* written) const {
  // The system takes the offset with all bits set for "append".
  if (offset > INT64_MAX) return kErrorInvalidParameter;
  for (*written = 0; *written < count;) {
    const DWORD wanted = std::min(count - *written, kLargestTransfer);
    OVERLAPPED place = At(offset + *written);
    DWORD put = 0;
    const char* rest = static_cast<const char*>(data) + *written;
    if (!WriteFile(AsHandle(handle_), rest, wanted, &put, &place)) return LastSystemError();
    if (put == 0) return kErrorWriteFault;
    *written += put;
  }
  return kSuccess;
}

SystemError File::GetSize(uint64_t* size) const {
  if (!is_open()) return kErrorInvalidHandle;
  LARGE_INTEGER value;
  if (!GetFileSizeEx(AsHandle(handle_), &value)) return LastSystemError();
  *size = static_cast<uint64_t>(value.QuadPart);
  return kSuccess;
}

SystemError File::SetSize(uint64_t size) const {
  if (!is_open()) return kErrorInvalidHandle;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  return ErrorOf(SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_BEGIN) &&
                 SetEndOfFile(AsHandle(handle_)));
}

SystemError File::Sync() const { return ErrorOf(FlushFileBuffers(AsHandle(handle_))); }

std::FILE* CreateTextStream(std::u16string_view path) {
  return _wfopen(NativePath(path).c_str(), L"wt");
}

}  // namespace vorx::platform
