#include "platform/file_system.h"

#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <utility>

#include "platform/win32/native_path.h"

namespace vorx::platform {
namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

uint64_t Join(DWORD high, DWORD low) { return uint64_t{high} << 32 | low; }
uint64_t Ticks(const FILETIME& time) { return Join(time.dwHighDateTime, time.dwLowDateTime); }

// A time that the volume does not keep becomes 0.
FileStamp StampOf(const FILETIME& time) {
  constexpr uint32_t kNanosecondsPerTick = 100;
  const uint64_t ticks = Ticks(time);
  if (ticks == 0) return {};
  return {static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970,
          static_cast<uint32_t>(ticks % kTicksPerSecond) * kNanosecondsPerTick};
}

std::u16string Text(std::wstring_view text) { return {text.begin(), text.end()}; }

// The system's three records of a file's facts name their fields alike.
template <typename Record>
FileFacts FactsOf(const Record& record) {
  FileFacts facts{
      .attributes = record.dwFileAttributes,
      .access_time = StampOf(record.ftLastAccessTime),
      .write_time = StampOf(record.ftLastWriteTime),
  };
  if (!facts.is_folder()) facts.size = Join(record.nFileSizeHigh, record.nFileSizeLow);
  if (Ticks(record.ftCreationTime) != 0) facts.creation_time = StampOf(record.ftCreationTime);
  return facts;
}

// The facts of what the path leads to, with its identity. This has to open it.
std::optional<FileFacts> TargetFacts(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION record;
  const bool known = GetFileInformationByHandle(file, &record);
  CloseHandle(file);
  if (!known) return std::nullopt;
  FileFacts facts = FactsOf(record);
  // Some network volumes give every file the index 0.
  const uint64_t index = Join(record.nFileIndexHigh, record.nFileIndexLow);
  if (index != 0) facts.identity = {record.dwVolumeSerialNumber, index};
  return facts;
}

// Other reparse points, such as compressed or cloud files, hold their own data.
bool IsLink(const WIN32_FIND_DATAW& found) {
  if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return found.dwReserved0 == 0 || IsReparseTagNameSurrogate(found.dwReserved0);
}

// Adds what only the open file tells, where it is needed.
void CompleteFacts(std::u16string_view path, bool is_link, FileFacts* facts) {
  if (!is_link && !facts->is_folder()) return;
  const std::optional<FileFacts> target = TargetFacts(NativePath(path));
  if (target) *facts = *target;
  facts->is_link = is_link;
  facts->is_broken_link = is_link && !target;
  if (is_link) facts->attributes |= kFileAttributeReparsePoint;
}

// `folder` is empty or ends in a separator.
FolderEntry EntryOf(std::u16string_view folder, const WIN32_FIND_DATAW& found) {
  FolderEntry entry{Text(found.cFileName), Text(found.cAlternateFileName), FactsOf(found)};
  CompleteFacts(std::u16string(folder) + entry.name, IsLink(found), &entry.facts);
  return entry;
}

SystemError FindFirst(std::u16string_view path, WIN32_FIND_DATAW* found) {
  const std::wstring name = NativePath(path);
  const HANDLE search = FindFirstFileW(name.c_str(), found);
  if (search == INVALID_HANDLE_VALUE) return LastSystemError();
  FindClose(search);
  return kSuccess;
}

bool IsDotName(std::wstring_view name) { return name == L"." || name == L".."; }

// Calls a function whose first argument is a path.
template <typename Function, typename... Arguments>
SystemError CallOnPath(Function function, std::u16string_view path, Arguments... arguments) {
  const std::wstring name = NativePath(path);
  return ErrorOf(function(name.c_str(), arguments...));
}

}  // namespace

SystemError QueryFile(std::u16string_view path, FileFacts* facts) {
  WIN32_FILE_ATTRIBUTE_DATA record;
  const SystemError error = CallOnPath(GetFileAttributesExW, path, GetFileExInfoStandard, &record);
  if (error) return error;
  *facts = FactsOf(record);
  WIN32_FIND_DATAW found;
  const bool is_link = (facts->attributes & kFileAttributeReparsePoint) &&
                       (FindFirst(path, &found) != kSuccess || IsLink(found));
  CompleteFacts(path, is_link, facts);
  return kSuccess;
}

SystemError QueryEntry(std::u16string_view path, FolderEntry* entry) {
  WIN32_FIND_DATAW found;
  const size_t name_start = path.find_last_of(u"\\/:") + 1;
  if (FindFirst(path, &found) == kSuccess && !IsDotName(found.cFileName)) {
    *entry = EntryOf(path.substr(0, name_start), found);
    return kSuccess;
  }
  // A root is in no folder, and a folder may refuse to be listed.
  *entry = {.name = std::u16string(name_start < path.size() ? path.substr(name_start) : path)};
  return QueryFile(path, &entry->facts);
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
  const std::optional<FileFacts> first = TargetFacts(NativePath(a));
  const std::optional<FileFacts> second = TargetFacts(NativePath(b));
  if (!first || !second) return false;
  if (first->identity.known()) return first->identity == second->identity;
  return lstrcmpiW(NativePath(AbsolutePath(a)).c_str(), NativePath(AbsolutePath(b)).c_str()) == 0;
}

struct FolderReader::State {
  ~State() {
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }

  std::u16string folder;
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found;
  bool is_first = true;
};

FolderReader::FolderReader(std::u16string_view folder, std::u16string_view pattern) {
  if (folder.empty()) {
    error_ = kErrorPathNotFound;
    return;
  }
  auto state = std::make_unique<State>();
  state->folder = folder;
  if (!IsHostSeparator(folder.back())) state->folder += kPathSeparator;
  const std::wstring query = NativePath(state->folder + std::u16string(pattern));
  state->search = FindFirstFileW(query.c_str(), &state->found);
  if (state->search != INVALID_HANDLE_VALUE) {
    state_ = std::move(state);
  } else if (const SystemError error = LastSystemError(); error != kErrorFileNotFound) {
    error_ = error;
  }
}

FolderReader::~FolderReader() = default;

bool FolderReader::Next(FolderEntry* entry) {
  while (state_) {
    if (!std::exchange(state_->is_first, false) && !FindNextFileW(state_->search, &state_->found)) {
      if (const SystemError error = LastSystemError(); error != kErrorNoMoreFiles) error_ = error;
      state_.reset();
    } else if (!IsDotName(state_->found.cFileName)) {
      *entry = EntryOf(state_->folder, state_->found);
      return true;
    }
  }
  return false;
}

SystemError SetAttributes(std::u16string_view path, uint32_t attributes) {
  return CallOnPath(SetFileAttributesW, path, attributes);
}

SystemError RemoveFile(std::u16string_view path) {
  constexpr DWORD kFolderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  const DWORD attributes = GetFileAttributesW(NativePath(path).c_str());
  const bool is_folder_link =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & kFolderLink) == kFolderLink;
  return is_folder_link ? RemoveFolder(path) : CallOnPath(DeleteFileW, path);
}

SystemError RenameFile(std::u16string_view from, std::u16string_view to) {
  return CallOnPath(MoveFileExW, from, NativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

SystemError SupersedeFile(std::u16string_view path, std::u16string_view successor) {
  FileFacts facts;
  if (QueryFile(path, &facts) == kSuccess && (facts.attributes & kFileAttributeReadOnly)) {
    SetAttributes(path, facts.attributes & ~kFileAttributeReadOnly);
  }
  return RenameFile(successor, path);
}

// A link that leads nowhere is taken for the file itself.
std::u16string FollowLinks(std::u16string_view path) {
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  constexpr std::u16string_view kLongUncPrefix = u"\\\\?\\UNC\\";
  const std::wstring name = NativePath(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::u16string(path);
  const HANDLE file =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::u16string(path);
  std::u16string target = QueryText([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  CloseHandle(file);
  if (target.starts_with(kLongUncPrefix)) return u"\\\\" + target.substr(kLongUncPrefix.size());
  if (target.starts_with(kLongPrefix)) return target.substr(kLongPrefix.size());
  return target.empty() ? std::u16string(path) : target;
}

SystemError MakeFolder(std::u16string_view path) {
  return CallOnPath(CreateDirectoryW, path, nullptr);
}

SystemError RemoveFolder(std::u16string_view path) { return CallOnPath(RemoveDirectoryW, path); }

std::u16string AbsolutePath(std::u16string_view path) {
  const std::wstring name(path.begin(), path.end());
  if (name.empty() || name.find(L'\0') != name.npos) return std::u16string(path);
  if (HasNameTheSystemChanges(path)) return LiteralAbsolutePath(path);
  const std::u16string full = QueryText([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
  return full.empty() ? std::u16string(path) : full;
}

std::u16string ShortPath(std::u16string_view path) {
  const std::wstring name =
      path.size() < MAX_PATH ? std::wstring(path.begin(), path.end()) : NativePath(path);
  return QueryText(
      [&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(name.c_str(), buffer, size); });
}

std::u16string CurrentFolder() {
  return QueryText([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

std::u16string TemporaryFolder() {
  return QueryText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::u16string DocumentsFolder() {
  wchar_t folder[MAX_PATH];
  const HRESULT result =
      SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder);
  return result == S_OK ? Text(folder) : std::u16string();
}

SystemError ChangeCurrentFolder(std::u16string_view path) {
  return CallOnPath(SetCurrentDirectoryW, path);
}

}  // namespace vorx::platform
