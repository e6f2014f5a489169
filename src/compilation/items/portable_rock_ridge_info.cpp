#include "compilation/items/portable_rock_ridge_info.h"

#include <algorithm>

#include "foundation/files/portable_file.h"
#include "foundation/paths/path_syntax.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

constexpr uint32_t kDirectoryType = 0040000;
constexpr uint32_t kRegularFileType = 0100000;
constexpr uint32_t kReadByAll = 0444;
constexpr uint32_t kWriteByAll = 0222;
constexpr uint32_t kExecuteByAll = 0111;

uint32_t ModeOf(const FileInfoRecord& file) {
  if (!file.found) return 0;
  uint32_t mode = kReadByAll | (file.IsDirectory() ? kDirectoryType : kRegularFileType);
  if (!(file.attributes & kFileAttributeReadOnly)) mode |= kWriteByAll;
  if (file.IsDirectory() || IsExecutableExtension(file.name)) mode |= kExecuteByAll;
  return mode;
}

PosixAttributes AttributesOf(const FileInfoRecord& file) {
  PosixAttributes attributes{.mode = ModeOf(file)};
  attributes.SetTime(PosixTime::Creation, file.creation_time);
  attributes.SetTime(PosixTime::Modification, file.last_write_time);
  attributes.SetTime(PosixTime::Access, file.last_access_time);
  attributes.SetTime(PosixTime::AttributeChange, file.last_write_time);
  return attributes;
}

FileInfoRecord InfoOf(const CPortableFile& file) {
  FileInfoRecord info;
  file.GetFileInfo(&info);
  return info;
}

}  // namespace

bool IsExecutableExtension(std::u16string_view path) {
  constexpr std::u16string_view kExecutable[] = {u".exe", u".cmd", u".bat", u".com"};
  const std::u16string_view extension = ExtensionOf(path);
  return std::ranges::any_of(kExecutable,
                             [&](auto known) { return EqualsNoCase(extension, known); });
}

CPortableRockRidgeInfo::CPortableRockRidgeInfo(const FileInfoRecord& file, std::u16string_view name)
    : CEditableRockRidgeInfo(AttributesOf(file), name) {}

CPortableRockRidgeInfo::CPortableRockRidgeInfo(const CPortableFile& file)
    : CPortableRockRidgeInfo(InfoOf(file), file.GetLeafName()) {}

}  // namespace vorx
