#include "platform/posix/native_path.h"

#include <unistd.h>

#include "platform/unicode.h"

namespace vorx::platform {

std::string NativePath(std::u16string_view path) {
  // A NUL, and only a NUL, becomes a zero byte, which is looked for faster among bytes.
  std::string native = ToNameBytes(path);
  if (native.find('\0') != native.npos) native.clear();
  return native;
}

std::string ParentOf(std::string_view native_path) {
  const size_t slash = native_path.rfind('/', native_path.find_last_not_of('/'));
  if (slash == native_path.npos) return ".";
  return std::string(native_path.substr(0, slash == 0 ? 1 : slash));
}

SystemError LastPathError(std::string_view native_path) {
  const SystemError error = LastSystemError();
  if (error != kErrorFileNotFound) return error;
  const bool has_folder = !native_path.empty() && access(ParentOf(native_path).c_str(), F_OK) == 0;
  return has_folder ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace vorx::platform
