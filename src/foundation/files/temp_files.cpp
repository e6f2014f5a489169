#include "foundation/files/temp_files.h"

#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "foundation/files/buffered_file.h"
#include "foundation/files/file_settings.h"
#include "foundation/files/unbuffered_file.h"
#include "foundation/paths/dir_entry.h"
#include "foundation/paths/file_system.h"
#include "platform/format.h"
#include "platform/process.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

constexpr int kAttempts = 10000;
constexpr size_t kPrefixLength = 3;
constexpr size_t kHexDigits = 8;
constexpr std::u16string_view kTempExtension = u".tmp";

// The process in the name that CreateEmptyTempFile() gives.
std::optional<uint32_t> CreatorOf(std::u16string_view name) {
  constexpr size_t kLength = kPrefixLength + 2 * kHexDigits + kTempExtension.size();
  if (name.size() != kLength || !name.ends_with(kTempExtension)) return std::nullopt;
  uint32_t process = 0;
  for (size_t i = 0; i < 2 * kHexDigits; ++i) {
    const char16_t c = name[kPrefixLength + i];
    const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
    if (digit < 0) return std::nullopt;
    if (i < kHexDigits) process = process << 4 | digit;
  }
  return process;
}

uint32_t RandomNumber() { return std::random_device()(); }

bool IsNameTaken(FileError error) {
  return error == platform::kErrorFileExists || error == platform::kErrorSharingViolation;
}

// `name_format` takes the number of the attempt and a random number.
template <typename File>
std::unique_ptr<DiskFile> CreateUnique(std::u16string_view directory,
                                       std::u16string_view name_format) {
  const ErrorMark mark;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    mark.RollBack();
    const std::u16string name = FormatStringW(name_format, attempt, RandomNumber() & 0xFFFFFF);
    auto file = std::make_unique<File>(JoinPath(directory, name));
    if (file->GetError() == kFileOk) return file;
    if (!IsNameTaken(file->GetError())) break;
  }
  return nullptr;
}

class RegisteredFiles {
 public:
  ~RegisteredFiles() {
    for (const std::u16string& path : paths_) DeleteFileByName(path);
  }

  void Add(const std::u16string& path) {
    const std::lock_guard lock(mutex_);
    paths_.push_back(path);
  }

 private:
  std::mutex mutex_;
  std::vector<std::u16string> paths_;
};

RegisteredFiles registered_files;

}  // namespace

std::unique_ptr<DiskFile> CreatePortableTempFile(std::u16string_view directory, bool unbuffered) {
  constexpr std::u16string_view kName = u"VorxMPEG%4dXXX%06x";
  return unbuffered ? CreateUnique<TemporaryFile<CPortableUnBufWinPFile>>(directory, kName)
                    : CreateUnique<CPortableWinPTmpPFile>(directory, kName);
}

std::unique_ptr<DiskFile> CreateTempPFile(std::u16string_view directory) {
  constexpr std::u16string_view kName = u"VorxMPEG%04dXXX%06x";
  return IsUnbuffered(UnbufferedUse::TemporaryFiles)
             ? CreateUnique<CTmpUnBufWinPFile>(directory, kName)
             : CreateUnique<CWinPTmpPFile>(directory, kName);
}

std::u16string CreateEmptyTempFile(std::u16string_view directory, std::u16string_view prefix) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::u16string path = JoinPath(
        directory, FormatStringW(u"%s%08X%08X%s", prefix.substr(0, kPrefixLength),
                                 platform::CurrentProcessId(), RandomNumber(), kTempExtension));
    const FileError error = platform::File().Open(
        path, {platform::FileAccess::Write, platform::FileCreation::CreatePrivate});
    if (!error) return path;
    if (!IsNameTaken(error)) break;
  }
  return {};
}

void RemoveEmptyTempFilesOfEndedProcesses(std::u16string_view directory) {
  const ScopedErrorRollback quiet;
  for (CDirEntry entry(directory, u"*.tmp"); entry.IsValid(); entry.Next()) {
    const FileInfoRecord& info = entry.GetInfo();
    const std::optional<uint32_t> creator = CreatorOf(info.name);
    if (!info.is_regular || info.size != 0 || !creator || platform::IsProcessRunning(*creator))
      continue;
    DeleteFileByName(entry.GetPath());
  }
}

std::u16string MakeTempName(std::u16string_view directory, std::u16string_view prefix) {
  const std::u16string home =
      IsDirectoryPath(directory) ? std::u16string(directory) : GetTempDirectory();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::u16string path = JoinPath(home, FormatStringW(u"%s%08X", prefix, RandomNumber()));
    if (!PathExists(path)) return path;
  }
  return {};
}

const std::u16string& TempFileName::MakeTempFileName() {
  if (!name_.empty()) return name_;
  name_ = CreateEmptyTempFile(GetTempDirectory(), u"Vorx");
  if (registered_ && !name_.empty()) registered_files.Add(name_);
  return name_;
}

ScopedTempFile::~ScopedTempFile() {
  if (!path_.empty()) platform::RemoveFile(path_);
}

}  // namespace vorx
