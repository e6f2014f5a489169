// Files and folders by name. Paths may be longer than MAX_PATH. On POSIX only '/' separates, and a
// byte of a name that is not UTF-8 travels as the code unit 0xDC00 + byte, so every file can be
// reached.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.h"
#include "platform/system_error.h"

namespace vorx {

// Windows' file attributes. POSIX derives them from the mode.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeSystem = 0x04;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kFileAttributeDevice = 0x40;  // also pipes and sockets
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kFileAttributeReparsePoint = 0x400;

}  // namespace vorx

namespace vorx::platform {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
inline constexpr bool kHasDriveLetters = true;
inline constexpr std::u16string_view kLineEnd = u"\r\n";
// Whether a file that a program holds open can still be renamed or removed by others.
inline constexpr bool kOpenFilesMayMove = false;
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr bool kHasDriveLetters = false;
inline constexpr std::u16string_view kLineEnd = u"\n";
inline constexpr bool kOpenFilesMayMove = true;
#endif

// Whether the system itself takes the character for a separator.
constexpr bool IsHostSeparator(char16_t c) { return c == u'/' || c == kPathSeparator; }

// Equal for two names of one file. All zeros when unknown.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;

  bool known() const { return *this != FileIdentity{}; }
  auto operator<=>(const FileIdentity&) const = default;
};

struct PosixFacts {
  uint32_t mode = 0;  // type and permission bits
  uint32_t user = 0;
  uint32_t group = 0;

  bool operator==(const PosixFacts&) const = default;
};

// What one look at a name tells. For a link these are the facts of its target, or the link's own
// when the target cannot be reached.
struct FileFacts {
  uint64_t size = 0;  // 0 for a folder
  uint32_t attributes = 0;
  bool is_link = false;  // a symbolic link or a junction
  bool is_broken_link = false;
  // Some volumes keep no creation time. POSIX has none and gives the earlier of the last write
  // and the last status change.
  std::optional<FileStamp> creation_time;
  FileStamp access_time;
  FileStamp write_time;
  FileIdentity identity;            // on Windows known for folders only
  std::optional<PosixFacts> posix;  // none on Windows

  bool is_folder() const { return attributes & kFileAttributeDirectory; }
  // Neither a folder nor a device, a pipe or a broken link.
  bool is_regular() const {
    return !(attributes & (kFileAttributeDirectory | kFileAttributeDevice)) && !is_broken_link;
  }
};

struct FolderEntry {
  std::u16string name;
  std::u16string short_name;  // the 8.3 name, where there is one that differs
  FileFacts facts;
};

SystemError QueryFile(std::u16string_view path, FileFacts* facts);
// Like QueryFile(), with the name as the folder spells it. On Windows the last component may hold
// wildcards and stands for its first match.
SystemError QueryEntry(std::u16string_view path, FolderEntry* entry);
// Whether both paths lead to one existing file or folder.
bool IsSameFile(std::u16string_view a, std::u16string_view b);

// Lists a folder in the system's order, without "." and "..".
class FolderReader {
 public:
  // In `pattern`, '*' and '?' are wildcards that ignore case, and "*.*" matches every name.
  explicit FolderReader(std::u16string_view folder, std::u16string_view pattern = u"*");
  ~FolderReader();

  // False at the end and after a failure; error() tells which.
  bool Next(FolderEntry* entry);
  SystemError error() const { return error_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  SystemError error_ = kSuccess;
};

// POSIX keeps only kFileAttributeReadOnly.
SystemError SetAttributes(std::u16string_view path, uint32_t attributes);
// Removes a file, or a link but never its target. Devices are refused.
SystemError RemoveFile(std::u16string_view path);
// Gives a file a new name in one step, replacing the file that has it.
SystemError RenameFile(std::u16string_view from, std::u16string_view to);
// Renames `successor` to `path`, even over a read-only file. On POSIX it takes over that file's
// permissions.
SystemError SupersedeFile(std::u16string_view path, std::u16string_view successor);
// Where a chain of symbolic links ends: the file that a write through the path reaches, which need
// not exist. The path itself when it is no link, or when the chain cannot be followed.
std::u16string FollowLinks(std::u16string_view path);
// kErrorAlreadyExists when the name is taken.
SystemError MakeFolder(std::u16string_view path);
// The folder must be empty.
SystemError RemoveFolder(std::u16string_view path);

// The absolute form of a path, which need not exist; the path itself when it has none.
std::u16string AbsolutePath(std::u16string_view path);
// The path in 8.3 names where the system has them; empty when it does not exist.
std::u16string ShortPath(std::u16string_view path);

// These answer an empty text when the system cannot tell.
std::u16string CurrentFolder();
std::u16string TemporaryFolder();
std::u16string DocumentsFolder();

SystemError ChangeCurrentFolder(std::u16string_view path);

}  // namespace vorx::platform
