#include "foundation/paths/path_syntax.h"

#include <algorithm>

#include "platform/file_system.h"

namespace vorx {
namespace {

using platform::IsHostSeparator;
using platform::kPathSeparator;

constexpr size_t kNone = std::u16string_view::npos;
constexpr std::u16string_view kSeparators = u"\\/";
constexpr size_t kDrivePrefixLength = 2;

// Walks the components of a path from the left.
class ComponentCursor {
 public:
  explicit ComponentCursor(std::u16string_view path)
      : path_(path),
        text_end_(path.find_last_not_of(kSeparators) + 1),
        start_(path.empty() ? kNone : 0) {}

  bool valid() const { return start_ != kNone; }
  size_t start() const { return start_; }

  std::u16string Component() const {
    if (!valid()) return {};
    const std::u16string_view text = path_.substr(start_, End() - start_);
    return start_ == 0 ? CompleteDriveRoot(text) : std::u16string(text);
  }

  ComponentCursor& Advance(int steps = 1) {
    for (; steps > 0 && valid(); --steps) {
      size_t next = End();
      if (next < path_.size() && IsPathSeparator(path_[next])) ++next;
      start_ = next < text_end_ ? next : kNone;
    }
    return *this;
  }

 private:
  size_t End() const {
    if (start_ == 0 && HasDrivePrefix(path_)) return kDrivePrefixLength;
    return std::min(path_.find_first_of(kSeparators, start_), path_.size());
  }

  std::u16string_view path_;
  size_t text_end_;
  size_t start_;
};

// What a composed path starts with; takes that off `first`.
std::u16string TakeRoot(bool rooted, std::u16string_view& first) {
  if (HasDrivePrefix(first)) {
    const bool is_bare = first.size() == kDrivePrefixLength;
    if (!is_bare && (!rooted || IsPathSeparator(first[kDrivePrefixLength]))) return {};
    std::u16string root(first.substr(0, kDrivePrefixLength));
    first.remove_prefix(kDrivePrefixLength);
    return rooted ? root + kPathSeparator : root;
  }
  if (first.size() >= 2 && (rooted || IsPathSeparator(first[0]))) return {kPathSeparator};
  return {};
}

void AppendPart(std::u16string_view part, std::u16string& path) {
  if (part.empty()) return;
  if (IsPathSeparator(part.front())) part.remove_prefix(1);
  if (!part.empty() && IsPathSeparator(part.back())) part.remove_suffix(1);
  path.append(part) += kPathSeparator;
}

}  // namespace

size_t FindPathComponent(std::u16string_view path, int n) {
  return n < 1 ? 0 : ComponentCursor(path).Advance(n).start();
}

int CountPathComponents(std::u16string_view path) {
  int count = 0;
  for (ComponentCursor cursor(path); cursor.valid(); cursor.Advance()) ++count;
  return count;
}

std::u16string GetPathComponent(std::u16string_view path, int n) {
  return ComponentCursor(path).Advance(n).Component();
}

std::vector<std::u16string> GetPathComponents(std::u16string_view path) {
  std::vector<std::u16string> components;
  for (ComponentCursor cursor(path); cursor.valid(); cursor.Advance()) {
    components.push_back(cursor.Component());
  }
  return components;
}

std::u16string GetPathFromComponent(std::u16string_view path, int n) {
  return std::u16string(path.substr(std::min(FindPathComponent(path, n), path.size())));
}

std::u16string StripTrailingSeparators(std::u16string_view path) {
  return std::u16string(path.substr(0, path.find_last_not_of(kSeparators) + 1));
}

std::u16string CompleteDriveRoot(std::u16string_view path) {
  std::u16string result(path);
  if (path.size() == kDrivePrefixLength && HasDrivePrefix(path)) result += u'\\';
  return result;
}

std::u16string GetParentPath(std::u16string_view path, int levels) {
  const size_t end =
      levels > 0 ? FindPathComponent(path, CountPathComponents(path) - levels) : kNone;
  const std::u16string_view kept = path.substr(0, end);
  const std::u16string parent = CompleteDriveRoot(StripTrailingSeparators(kept));
  const bool is_posix_root =
      !platform::kHasDriveLetters && parent.empty() && kept.starts_with(u'/');
  return is_posix_root ? u"/" : parent;
}

std::u16string ComposePath(bool rooted, std::initializer_list<std::u16string_view> parts) {
  if (parts.size() == 0) return {};
  std::u16string_view first = *parts.begin();
  std::u16string path = TakeRoot(rooted, first);
  AppendPart(first, path);
  std::for_each(parts.begin() + 1, parts.end(), [&](auto part) { AppendPart(part, path); });
  if (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
  return rooted ? CompleteDriveRoot(path) : path;
}

std::u16string WithTrailingSeparator(std::u16string_view folder) { return JoinPath(folder, {}); }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (!folder.empty() && !IsHostSeparator(folder.back())) path += kPathSeparator;
  path += name;
  return path;
}

std::u16string_view LeafOf(std::u16string_view path) {
  const size_t first = platform::kHasDriveLetters && HasDrivePrefix(path) ? kDrivePrefixLength : 0;
  size_t end = path.size();
  while (end > first && IsHostSeparator(path[end - 1])) --end;
  size_t start = end;
  while (start > first && !IsHostSeparator(path[start - 1])) --start;
  return start == end ? path : path.substr(start, end - start);
}

std::u16string_view TitleOf(std::u16string_view name) { return name.substr(0, name.rfind(u'.')); }

std::u16string_view ExtensionOf(std::u16string_view name) {
  return name.substr(TitleOf(name).size());
}

}  // namespace vorx
