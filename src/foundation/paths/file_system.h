// Questions about paths that the file system answers. For plain text work see path_syntax.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"

namespace vorx {

// Absolute and without trailing separators, except for a root. An empty path stays empty.
std::u16string GetFullPath(std::u16string_view path);
// In 8.3 names where the system has them; empty when the path does not exist.
std::u16string GetShortPath(std::u16string_view path);

// True for a bare drive without touching the drive.
bool PathExists(std::u16string_view path);
bool IsDirectoryPath(std::u16string_view path);

// Each of the following costs a system call, to see whether the path names a directory. Where that
// is known, LeafOf(), TitleOf() and ExtensionOf() are free.

// A directory itself, else the path's parent.
std::u16string GetFileDirectory(std::u16string_view path);
// The last component; these three are empty for a directory.
std::u16string GetFileName(std::u16string_view path);
std::u16string GetFileTitle(std::u16string_view path);
std::u16string GetFileExtension(std::u16string_view path);  // with its dot

struct PathParts {
  std::u16string drive;      // "C:", or empty
  std::u16string directory;  // ends in a separator, or is empty
  std::u16string name;
  std::u16string extension;
};
PathParts SplitPath(std::u16string_view path);
std::u16string GetDriveOfPath(std::u16string_view path);

// "C:\", or "/" where there are no drives.
std::u16string GetDefaultRootPath();
bool SetCurrentDirectoryPath(std::u16string_view path);
bool GetCurrentDirectoryPath(std::u16string* path);
// Fails when the path and its terminator do not fit into `size` characters.
bool GetCurrentDirectoryInto(size_t size, char16_t* buffer);

enum class SpecialFolder { Temporary = 0, Documents = 1, Root = 2 };
bool GetSpecialFolder(SpecialFolder kind, std::u16string* path);
bool GetSystemTempPath(std::u16string* path);
// Ends in a separator. The default root when the system names none.
std::u16string GetTempDirectory();

// Makes a directory and the missing ones above it. True when it exists afterwards.
bool CreateDirectoryTree(std::u16string_view path);
bool DeleteFileByName(std::u16string_view path);
// Removes a file, or a directory with all that is in it. Links are removed, never followed.
// Goes on after a failure; true when everything is gone.
bool RemoveDirectoryTree(std::u16string_view path);

}  // namespace vorx
