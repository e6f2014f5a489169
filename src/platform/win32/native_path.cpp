#include "platform/win32/native_path.h"

#include "platform/file_system.h"

namespace vorx::platform {
namespace {

// A folder must leave room for an 8.3 name within MAX_PATH.
constexpr size_t kLongPathLength = MAX_PATH - 12;

constexpr std::u16string_view kVerbatimPrefix = u"\\\\?\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";
constexpr std::u16string_view kServerPrefix = u"\\\\";

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

bool StartsAtDriveRoot(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && IsHostSeparator(path[2]);
}

}  // namespace

std::wstring NativePath(std::u16string_view path) {
  if (path.find(u'\0') != path.npos) return {};
  if (path.starts_with(kVerbatimPrefix) || path.starts_with(kDevicePrefix)) return Wide(path);
  if (path.size() < kLongPathLength && StartsAtDriveRoot(path)) return Wide(path);

  // The system does not resolve "/", "." and ".." in the long form, so that is done first.
  const std::u16string full = AbsolutePath(path);
  if (full.size() < kLongPathLength) return Wide(full);
  if (full.starts_with(kServerPrefix)) return Wide(kVerbatimPrefix) + L"UNC" + Wide(full.substr(1));
  return Wide(kVerbatimPrefix) + Wide(full);
}

}  // namespace vorx::platform
