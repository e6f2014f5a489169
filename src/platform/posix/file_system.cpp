#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/native_path.h"
#include "platform/process.h"
#include "platform/text_case.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

uint32_t AttributesOf(mode_t mode) {
  if (S_ISDIR(mode)) return kFileAttributeDirectory;
  const uint32_t kind =
      S_ISREG(mode) || S_ISLNK(mode) ? kFileAttributeArchive : kFileAttributeDevice;
  return mode & S_IWUSR ? kind : kind | kFileAttributeReadOnly;
}

FileStamp StampOf(const timespec& time) {
  return {time.tv_sec, static_cast<uint32_t>(time.tv_nsec)};
}

FileFacts FactsOf(const struct stat& status) {
  return {
      .size = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0,
      .attributes = AttributesOf(status.st_mode),
      .creation_time = std::min(StampOf(status.st_mtim), StampOf(status.st_ctim)),
      .access_time = StampOf(status.st_atim),
      .write_time = StampOf(status.st_mtim),
      .identity = {status.st_dev, status.st_ino},
      .posix = PosixFacts{status.st_mode, status.st_uid, status.st_gid},
  };
}

// Only a link costs a second call. Leaves errno set on failure.
bool ReadFacts(int folder, const char* name, FileFacts* facts) {
  struct stat own;
  if (fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat target;
  const bool is_link = S_ISLNK(own.st_mode);
  const bool has_target = is_link && fstatat(folder, name, &target, 0) == 0;
  *facts = FactsOf(has_target ? target : own);
  facts->is_link = is_link;
  facts->is_broken_link = is_link && !has_target;
  if (is_link) facts->attributes |= kFileAttributeReparsePoint;
  return true;
}

// As on Windows, a final ".*" also matches a name without a dot.
bool Matches(std::u16string_view name, std::u16string_view pattern) {
  if (pattern == u"*" || MatchesWildcard(name, pattern)) return true;
  return pattern.ends_with(u".*") && MatchesWildcard(name, pattern.substr(0, pattern.size() - 2));
}

bool IsDotName(std::u16string_view name) { return name == u"." || name == u".."; }

SystemError ErrorOf(int result, std::string_view path) {
  return result == 0 ? kSuccess : LastPathError(path);
}

}  // namespace

SystemError QueryFile(std::u16string_view path, FileFacts* facts) {
  const std::string name = NativePath(path);
  return ReadFacts(AT_FDCWD, name.c_str(), facts) ? kSuccess : LastPathError(name);
}

SystemError QueryEntry(std::u16string_view path, FolderEntry* entry) {
  const std::u16string_view trimmed = path.substr(0, path.find_last_not_of(u'/') + 1);
  entry->name = trimmed.empty() ? path : trimmed.substr(trimmed.rfind(u'/') + 1);
  entry->short_name.clear();
  return QueryFile(path, &entry->facts);
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
  FileFacts first;
  FileFacts second;
  return QueryFile(a, &first) == kSuccess && QueryFile(b, &second) == kSuccess &&
         first.identity == second.identity;
}

struct FolderReader::State {
  ~State() {
    if (folder) closedir(folder);
  }

  DIR* folder = nullptr;
  std::u16string pattern;
  bool is_single_name = false;  // looked up without listing the folder
};

FolderReader::FolderReader(std::u16string_view folder, std::u16string_view pattern)
    : state_(std::make_unique<State>()) {
  state_->pattern = pattern;
  state_->is_single_name = pattern.find_first_of(u"*?") == pattern.npos;
  state_->folder = opendir(NativePath(folder).c_str());
  if (state_->folder) return;
  error_ = errno == ENOENT ? kErrorPathNotFound : LastSystemError();
  state_.reset();
}

FolderReader::~FolderReader() = default;

bool FolderReader::Next(FolderEntry* entry) {
  if (!state_) return false;
  // An entry that is gone by the time it is looked at is simply not there.
  const auto read_facts = [&](const char* name) {
    if (ReadFacts(dirfd(state_->folder), name, &entry->facts)) return true;
    if (errno != ENOENT) error_ = LastSystemError();
    return false;
  };
  entry->short_name.clear();

  if (state_->is_single_name) {
    entry->name = state_->pattern;
    const bool found = !IsDotName(entry->name) && read_facts(NativePath(entry->name).c_str());
    state_.reset();
    return found;
  }
  while (!error_) {
    errno = 0;
    const dirent* next = readdir(state_->folder);
    if (!next) {
      if (errno != 0) error_ = LastSystemError();
      break;
    }
    entry->name = FromNameBytes(next->d_name);
    if (IsDotName(entry->name) || !Matches(entry->name, state_->pattern)) continue;
    if (read_facts(next->d_name)) return true;
  }
  state_.reset();
  return false;
}

SystemError SetAttributes(std::u16string_view path, uint32_t attributes) {
  const std::string name = NativePath(path);
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return LastPathError(name);
  if (S_ISDIR(status.st_mode)) return kSuccess;  // the attribute does not protect a folder
  const bool read_only = attributes & kFileAttributeReadOnly;
  const mode_t mode = read_only ? status.st_mode & ~kWriteBits : status.st_mode | S_IWUSR;
  return ErrorOf(chmod(name.c_str(), mode & ~S_IFMT), name);
}

SystemError RemoveFile(std::u16string_view path) {
  const std::string name = NativePath(path);
  struct stat status;
  if (lstat(name.c_str(), &status) != 0) return LastPathError(name);
  // Cleaning up after a failed write to a device must not take the device away.
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return kErrorAccessDenied;
  return ErrorOf(unlink(name.c_str()), name);
}

SystemError RenameFile(std::u16string_view from, std::u16string_view to) {
  const std::string name = NativePath(from);
  return ErrorOf(std::rename(name.c_str(), NativePath(to).c_str()), name);
}

SystemError SupersedeFile(std::u16string_view path, std::u16string_view successor) {
  struct stat status;
  if (stat(NativePath(path).c_str(), &status) == 0) {
    chmod(NativePath(successor).c_str(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
  }
  return RenameFile(successor, path);
}

std::u16string FollowLinks(std::u16string_view path) {
  constexpr int kMostLinks = 40;  // as many as the system follows in one path
  std::string current = NativePath(path);
  for (int link = 0; link < kMostLinks && !current.empty(); ++link) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::u16string(path);
    target.resize(static_cast<size_t>(length));
    current = target.starts_with('/') ? target : ParentOf(current) + '/' + target;
  }
  return current.empty() ? std::u16string(path) : FromNameBytes(current);
}

SystemError MakeFolder(std::u16string_view path) {
  const std::string name = NativePath(path);
  const SystemError error = ErrorOf(mkdir(name.c_str(), 0777), name);
  return error == kErrorFileExists ? kErrorAlreadyExists : error;
}

SystemError RemoveFolder(std::u16string_view path) {
  const std::string name = NativePath(path);
  return ErrorOf(rmdir(name.c_str()), name);
}

// ".." stays: behind a link it does not undo the component before it.
std::u16string AbsolutePath(std::u16string_view path) {
  if (path.empty()) return {};
  std::u16string result;
  if (path[0] != u'/') {
    result = CurrentFolder();
    if (result.empty()) return std::u16string(path);
    if (result == u"/") result.clear();
  }
  result.reserve(result.size() + path.size() + 1);
  for (size_t start = 0; start < path.size();) {
    const size_t end = std::min(path.find(u'/', start), path.size());
    const std::u16string_view name = path.substr(start, end - start);
    if (!name.empty() && name != u".") result.append(1, u'/').append(name);
    start = end + 1;
  }
  if (result.empty()) result = u"/";
  return result;
}

std::u16string ShortPath(std::u16string_view path) {
  return std::u16string(access(NativePath(path).c_str(), F_OK) == 0 ? path : u"");
}

std::u16string CurrentFolder() {
  const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), std::free);
  return folder ? FromNameBytes(folder.get()) : std::u16string();
}

std::u16string TemporaryFolder() {
  const std::u16string folder = GetEnvironmentText(u"TMPDIR");
  return folder.empty() ? u"/tmp/" : folder;
}

std::u16string DocumentsFolder() {
  const std::u16string home = GetEnvironmentText(u"HOME");
  const std::u16string documents = home + u"/Documents";
  FileFacts facts;
  const bool exists =
      !home.empty() && QueryFile(documents, &facts) == kSuccess && facts.is_folder();
  return exists ? documents : home;
}

SystemError ChangeCurrentFolder(std::u16string_view path) {
  const std::string name = NativePath(path);
  return ErrorOf(chdir(name.c_str()), name);
}

}  // namespace vorx::platform
