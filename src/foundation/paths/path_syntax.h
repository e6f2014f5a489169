// Paths as text. Nothing here touches the disk or fails.
//
// Both '\' and '/' separate, on both targets, since paths inside a disc use these functions too.
// Components count from 0. A drive prefix ("C:") is a component of its own, a leading separator
// makes component 0 empty, and trailing separators add no component.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorx {

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
constexpr bool IsColonChar(char16_t c) { return c == u':'; }
constexpr bool IsDriveLetterStart(std::u16string_view text) {
  if (text.empty()) return false;
  return (text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z');
}
constexpr bool HasDrivePrefix(std::u16string_view path) {
  return path.size() >= 2 && IsDriveLetterStart(path) && IsColonChar(path[1]);
}

// Where component `n` starts, or npos when there is none; 0 for `n` below 1.
size_t FindPathComponent(std::u16string_view path, int n);
int CountPathComponents(std::u16string_view path);
// Without separators, except that a drive is given as its root ("C:\"). Empty when there is none.
std::u16string GetPathComponent(std::u16string_view path, int n);
// All components in one pass; use it instead of GetPathComponent() in a loop.
std::vector<std::u16string> GetPathComponents(std::u16string_view path);
// From the start of component `n` to the end.
std::u16string GetPathFromComponent(std::u16string_view path, int n);

std::u16string StripTrailingSeparators(std::u16string_view path);
// "C:" becomes "C:\"; anything else stays.
std::u16string CompleteDriveRoot(std::u16string_view path);
// The path without its last `levels` components.
std::u16string GetParentPath(std::u16string_view path, int levels = 1);

// Joins the parts with the host's separator, dropping one separator at either end of each.
// `rooted` makes the result start at a root: "C:" and "a" give "C:\a", "ab" and "c" give "\ab\c".
std::u16string ComposePath(bool rooted, std::initializer_list<std::u16string_view> parts);

// The next three are for paths of the host. They change no character, and on POSIX a backslash is
// part of a name.

// `folder` ending in a separator; an empty text stays empty.
std::u16string WithTrailingSeparator(std::u16string_view folder);
// The path of the entry `name` of `folder`.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The last name of a path; the whole path when it is a root.
std::u16string_view LeafOf(std::u16string_view path);

// A file name before its last dot, and from that dot on (empty without one).
std::u16string_view TitleOf(std::u16string_view name);
std::u16string_view ExtensionOf(std::u16string_view name);

}  // namespace vorx
