// Lists a folder of any depth. Links are followed.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#endif

namespace example {

// What tells a folder from every other, whatever path leads to it.
struct FolderId {
  uint64_t volume = 0;
  uint64_t file = 0;

  friend bool operator==(const FolderId&, const FolderId&) = default;
};

struct FolderEntry {
  const std::filesystem::path& path;
  bool is_folder;
  bool is_file;
  std::time_t folder_time;  // of a folder's last change
};

// The same, by the entry's name within its folder.
struct NamedEntry {
  std::basic_string_view<std::filesystem::path::value_type> name;
  bool is_folder;
  bool is_file;
  std::time_t folder_time;
};

inline std::string CannotRead(const std::filesystem::path& folder, const std::string& reason) {
  const std::u8string path = folder.u8string();
  return "the folder " + std::string(path.begin(), path.end()) + " cannot be read: " + reason;
}

#ifdef _WIN32
// Lets a path of any length through. `path` is absolute.
inline std::wstring LongPath(const std::filesystem::path& path) {
  const std::wstring plain = path.lexically_normal().native();
  return plain.starts_with(LR"(\\?\)") ? plain
         : plain.starts_with(LR"(\\)") ? LR"(\\?\UNC)" + plain.substr(1)
                                       : LR"(\\?\)" + plain;
}

// Null when the folder cannot be opened. `folder` is absolute.
inline std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder) {
  constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const std::unique_ptr<void, decltype(&CloseHandle)> handle(
      CreateFileW(LongPath(folder).c_str(), 0, kAnySharing, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr),
      CloseHandle);
  BY_HANDLE_FILE_INFORMATION facts;
  if (handle.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle.get(), &facts))
    return std::nullopt;
  return FolderId{facts.dwVolumeSerialNumber,
                  uint64_t{facts.nFileIndexHigh} << 32 | facts.nFileIndexLow};
}

// MinGW's std::filesystem takes a folder whose path is longer than MAX_PATH for an empty one.
// `folder` is absolute. Throws when it cannot be listed to its end.
void ListFolderByName(const std::filesystem::path& folder, auto visit) {
  const std::wstring pattern = LongPath(folder / "*");
  WIN32_FIND_DATAW found;
  const std::unique_ptr<void, decltype(&FindClose)> search(FindFirstFileW(pattern.c_str(), &found),
                                                           FindClose);
  for (bool more = search.get() != INVALID_HANDLE_VALUE; more;
       more = FindNextFileW(search.get(), &found)) {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    constexpr int64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    const int64_t ticks =
        int64_t{found.ftLastWriteTime.dwHighDateTime} << 32 | found.ftLastWriteTime.dwLowDateTime;
    const bool is_folder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    visit(NamedEntry{name, is_folder, !is_folder,
                     static_cast<std::time_t>(ticks / kTicksPerSecond - kSecondsFrom1601To1970)});
  }
  // An empty root folder has not even the two dot entries.
  const int error = static_cast<int>(GetLastError());
  if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) return;
  throw std::runtime_error(CannotRead(folder, std::system_category().message(error)));
}

void ListFolder(const std::filesystem::path& folder, auto visit) {
  ListFolderByName(folder, [&](const NamedEntry& entry) {
    visit(FolderEntry{folder / entry.name, entry.is_folder, entry.is_file, entry.folder_time});
  });
}
#else
// Null when the folder cannot be reached.
inline std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder) {
  struct stat facts;
  if (stat(folder.c_str(), &facts) != 0) return std::nullopt;
  return FolderId{static_cast<uint64_t>(facts.st_dev), static_cast<uint64_t>(facts.st_ino)};
}

// Throws when it cannot be listed to its end. A link that leads nowhere, or only through more links
// than the system follows, is neither a folder nor a file.
void ListFolder(const std::filesystem::path& folder, auto visit) {
  using namespace std::chrono;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) {
    throw std::runtime_error(CannotRead(folder, error.message()));
  }
  for (const auto& entry : entries) {
    std::error_code unresolved;
    const bool is_folder = entry.is_directory(unresolved);
    const sys_seconds time =
        is_folder ? floor<seconds>(file_clock::to_sys(entry.last_write_time())) : sys_seconds();
    visit(FolderEntry{entry.path(), is_folder, entry.is_regular_file(unresolved),
                      time.time_since_epoch().count()});
  }
}

// As ListFolder(), without a path for each entry: an entry is looked at, by its path, only where
// its type leaves that open or for a folder's time.
void ListFolderByName(const std::filesystem::path& folder, auto visit) {
  struct Closer {
    void operator()(DIR* listing) const { closedir(listing); }
  };
  const std::unique_ptr<DIR, Closer> listing(opendir(folder.c_str()));
  if (!listing)
    throw std::runtime_error(CannotRead(folder, std::generic_category().message(errno)));
  for (;;) {
    errno = 0;
    const dirent* const found = readdir(listing.get());
    if (!found) break;
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = found->d_type == DT_DIR;
    bool is_file = found->d_type == DT_REG;
    struct stat facts {};
    if (is_folder || found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      if (stat((folder / name).c_str(), &facts) == 0) {
        is_folder = S_ISDIR(facts.st_mode);
        is_file = S_ISREG(facts.st_mode);
      } else if (is_folder) {
        throw std::runtime_error(CannotRead(folder / name, std::generic_category().message(errno)));
      } else {
        is_file = false;
      }
    }
    visit(NamedEntry{name, is_folder, is_file, is_folder ? facts.st_mtime : 0});
  }
  if (errno != 0)
    throw std::runtime_error(CannotRead(folder, std::generic_category().message(errno)));
}
#endif

}  // namespace example
