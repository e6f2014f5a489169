#include "platform/posix/native_path.h"

#include <unistd.h>

#include "platform/unicode.h"

namespace vorx::platform {

std::string NativePath(std::u16string_view path) {
  return path.find(u'\0') == path.npos ? ToNameBytes(path) : std::string();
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
