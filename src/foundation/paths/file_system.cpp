#include "foundation/paths/file_system.h"

#include <vector>

#include "support/text/text.h"

namespace vorx {
namespace {

using platform::kSuccess;

bool Store(std::u16string text, std::u16string* out) {
  if (text.empty()) return false;
  *out = std::move(text);
  return true;
}

bool RemoveEntry(const std::u16string& path, const platform::FileFacts& facts) {
  if (facts.is_link || !facts.is_folder()) return platform::RemoveFile(path) == kSuccess;

  // Listed first, so that a deep tree does not hold a handle for each level.
  std::vector<platform::FolderEntry> entries;
  platform::FolderReader reader(path);
  for (platform::FolderEntry entry; reader.Next(&entry);) entries.push_back(entry);

  bool removed_all = true;
  for (const platform::FolderEntry& entry : entries) {
    removed_all &= RemoveEntry(JoinPath(path, entry.name), entry.facts);
  }
  return platform::RemoveFolder(path) == kSuccess && removed_all;
}

}  // namespace

std::u16string GetFullPath(std::u16string_view path) {
  std::u16string full = platform::AbsolutePath(path);
  return platform::kHasDriveLetters ? CompleteDriveRoot(StripTrailingSeparators(full)) : full;
}

std::u16string GetShortPath(std::u16string_view path) { return platform::ShortPath(path); }

bool PathExists(std::u16string_view path) {
  if (platform::kHasDriveLetters && HasDrivePrefix(path) && CountPathComponents(path) == 1) {
    return true;
  }
  platform::FolderEntry entry;
  const platform::SystemError error = platform::QueryFile(path, &entry.facts);
  if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) return false;
  // The folder may still list it: a file that the system keeps to itself, or a wildcard's match.
  return error == kSuccess || platform::QueryEntry(path, &entry) == kSuccess;
}

bool IsDirectoryPath(std::u16string_view path) {
  platform::FileFacts facts;
  return platform::QueryFile(path, &facts) == kSuccess && facts.is_folder();
}

std::u16string GetFileDirectory(std::u16string_view path) {
  return IsDirectoryPath(path) ? std::u16string(path) : GetParentPath(path);
}

std::u16string GetFileName(std::u16string_view path) {
  if (IsDirectoryPath(path)) return {};
  return GetPathComponent(path, CountPathComponents(path) - 1);
}

std::u16string GetFileTitle(std::u16string_view path) {
  return std::u16string(TitleOf(GetFileName(path)));
}

std::u16string GetFileExtension(std::u16string_view path) {
  return std::u16string(ExtensionOf(GetFileName(path)));
}

PathParts SplitPath(std::u16string_view path) {
  const std::u16string name = GetFileName(path);
  PathParts parts{.name = std::u16string(TitleOf(name)),
                  .extension = std::u16string(ExtensionOf(name))};
  parts.directory = TrimLeft(GetFileDirectory(path), u"\t\r\n ");
  if (parts.directory.size() >= 2 && IsColonChar(parts.directory[1])) {
    parts.drive = parts.directory.substr(0, 2);
    parts.directory.erase(0, 2);
  }
  if (!parts.directory.empty() && !IsPathSeparator(parts.directory.back())) {
    parts.directory += platform::kPathSeparator;
  }
  return parts;
}

std::u16string GetDriveOfPath(std::u16string_view path) { return SplitPath(path).drive; }

std::u16string GetDefaultRootPath() { return platform::kHasDriveLetters ? u"C:\\" : u"/"; }

bool SetCurrentDirectoryPath(std::u16string_view path) {
  return platform::ChangeCurrentFolder(path) == kSuccess;
}

bool GetCurrentDirectoryPath(std::u16string* path) {
  return Store(platform::CurrentFolder(), path);
}

bool GetCurrentDirectoryInto(size_t size, char16_t* buffer) {
  const std::u16string path = platform::CurrentFolder();
  return buffer && !path.empty() && path.size() < size && CopyText({buffer, size}, path) > 0;
}

bool GetSpecialFolder(SpecialFolder kind, std::u16string* path) {
  switch (kind) {
    case SpecialFolder::Temporary: return GetSystemTempPath(path);
    case SpecialFolder::Documents: return Store(platform::DocumentsFolder(), path);
    case SpecialFolder::Root: return Store({platform::kPathSeparator}, path);
  }
  return false;
}

bool GetSystemTempPath(std::u16string* path) {
  return Store(WithTrailingSeparator(platform::TemporaryFolder()), path);
}

std::u16string GetTempDirectory() {
  std::u16string path;
  return GetSystemTempPath(&path) ? path : GetDefaultRootPath();
}

bool CreateDirectoryTree(std::u16string_view path) {
  const std::u16string full = GetFullPath(path);
  if (platform::MakeFolder(full) == platform::kErrorPathNotFound) {
    const std::u16string_view parent(full.data(), full.size() - LeafOf(full).size());
    if (parent.empty() || !CreateDirectoryTree(parent)) return false;
    platform::MakeFolder(full);
  }
  return IsDirectoryPath(full);
}

bool DeleteFileByName(std::u16string_view path) { return platform::RemoveFile(path) == kSuccess; }

bool RemoveDirectoryTree(std::u16string_view path) {
  const std::u16string full = GetFullPath(path);  // a trailing separator would enter a link
  platform::FileFacts facts;
  return platform::QueryFile(full, &facts) == kSuccess && RemoveEntry(full, facts);
}

}  // namespace vorx
