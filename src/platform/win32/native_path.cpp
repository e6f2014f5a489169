#include "platform/win32/native_path.h"

#include <algorithm>
#include <array>

#include "platform/file_system.h"
#include "platform/text_case.h"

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

bool StartsAtServer(std::u16string_view path) {
  return path.size() >= 2 && IsHostSeparator(path[0]) && IsHostSeparator(path[1]);
}

// Calls `visit` with each name between separators, empty ones included.
void ForEachName(std::u16string_view path, auto visit) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.size(), path.find_first_of(u"\\/", start));
    visit(path.substr(start, end - start));
    start = end + 1;
  }
}

// As the system compares device names: A to Z only.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto upper = [](char16_t c) { return ToUpperAscii(c); };
  return std::ranges::equal(a, b, {}, upper, upper);
}

// The system takes these for devices in every folder, whatever follows a dot or blanks.
bool IsDeviceName(std::u16string_view name) {
  name = name.substr(0, name.find(u'.'));
  name = name.substr(0, name.find_last_not_of(u' ') + 1);
  static constexpr std::array<std::u16string_view, 6> kDevices = {u"CON", u"PRN",    u"AUX",
                                                                  u"NUL", u"CONIN$", u"CONOUT$"};
  if (std::ranges::any_of(kDevices, [&](auto device) { return EqualsIgnoringCase(name, device); }))
    return true;
  constexpr std::u16string_view kPortNumbers = u"0123456789\u00B9\u00B2\u00B3";
  const bool is_port = name.size() == 4 && (EqualsIgnoringCase(name.substr(0, 3), u"COM") ||
                                            EqualsIgnoringCase(name.substr(0, 3), u"LPT"));
  return is_port && kPortNumbers.find(name[3]) != kPortNumbers.npos;
}

// The length of "C:" or "\\server\share" at the start of an absolute path.
size_t RootLength(std::u16string_view full) {
  if (!StartsAtServer(full)) return std::min<size_t>(full.size(), 2);
  const size_t share = std::min(full.size(), full.find_first_of(u"\\/", 2));
  return std::min(full.size(), full.find_first_of(u"\\/", share + 1));
}

}  // namespace

bool HasNameTheSystemChanges(std::u16string_view path) {
  if (path.starts_with(kVerbatimPrefix) || path.starts_with(kDevicePrefix)) return false;
  bool changes = false;
  ForEachName(path, [&](std::u16string_view name) {
    const bool is_dot_name = name == u"." || name == u"..";
    const bool is_trimmed = !name.empty() && (name.back() == u'.' || name.back() == u' ');
    changes |= (is_trimmed && !is_dot_name) || IsDeviceName(name);
  });
  return changes;
}

std::u16string LiteralAbsolutePath(std::u16string_view path) {
  std::u16string_view names = path;
  std::u16string full;
  if (StartsAtDriveRoot(path) || StartsAtServer(path)) {
    full = path.substr(0, RootLength(path));
    names = path.substr(full.size());
  } else if (path.size() >= 2 && path[1] == u':') {
    full = AbsolutePath(path.substr(0, 2));
    names = path.substr(2);
  } else {
    // The current folder, or the root of its drive.
    full = AbsolutePath(!path.empty() && IsHostSeparator(path[0]) ? u"\\" : u".");
  }
  std::replace(full.begin(), full.end(), u'/', kPathSeparator);
  const size_t root_length = RootLength(full);
  if (full.size() > root_length && full.back() == kPathSeparator) full.pop_back();
  // The "\\?\" form resolves neither "." nor "..".
  ForEachName(names, [&](std::u16string_view name) {
    if (name == u"..") {
      if (full.size() > root_length)
        full.resize(std::max(root_length, full.find_last_of(kPathSeparator)));
    } else if (!name.empty() && name != u".") {
      (full += kPathSeparator) += name;
    }
  });
  if (full.size() == root_length) full += kPathSeparator;
  return full;
}

std::wstring NativePath(std::u16string_view path) {
  if (path.find(u'\0') != path.npos) return {};
  if (path.starts_with(kVerbatimPrefix) || path.starts_with(kDevicePrefix)) return Wide(path);
  const bool is_literal = HasNameTheSystemChanges(path);
  if (!is_literal && path.size() < kLongPathLength && StartsAtDriveRoot(path)) return Wide(path);

  // The system does not resolve "/", "." and ".." in the long form, so that is done first.
  const std::u16string full = AbsolutePath(path);
  if (!is_literal && full.size() < kLongPathLength) return Wide(full);
  if (full.starts_with(kServerPrefix)) return Wide(kVerbatimPrefix) + L"UNC" + Wide(full.substr(1));
  return Wide(kVerbatimPrefix) + Wide(full);
}

}  // namespace vorx::platform
