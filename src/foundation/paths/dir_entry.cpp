#include "foundation/paths/dir_entry.h"

#include <vector>

#include "foundation/files/portable_file.h"
#include "foundation/paths/entry_names.h"
#include "foundation/paths/file_system.h"

namespace vorx {
namespace {

bool Passes(uint32_t attributes, const EntryFilter& filter) {
  return (attributes & filter.required_attributes) == filter.required_attributes &&
         (attributes & filter.excluded_attributes) == 0;
}

}  // namespace

FileInfoRecord::FileInfoRecord(std::u16string entry_name, const platform::FileFacts& facts)
    : name(std::move(entry_name)),
      attributes(facts.attributes),
      creation_time(facts.creation_time.value_or(facts.access_time)),
      last_access_time(facts.access_time),
      last_write_time(facts.write_time),
      size(facts.is_folder() ? kDirectorySize : facts.size),
      found(true),
      is_link(facts.is_link),
      is_regular(facts.is_regular()),
      identity(facts.identity),
      posix(facts.posix) {}

CDirEntry::CDirEntry(std::u16string_view directory, std::u16string_view pattern,
                     const EntryFilter& filter)
    : directory_(directory), filter_(filter), reader_(directory, pattern) {
  Advance();
}

CDirEntry::~CDirEntry() = default;

void CDirEntry::Next() {
  if (!valid_) return;
  file_.reset();
  Advance();
}

void CDirEntry::Advance() {
  platform::FolderEntry entry;
  do {
    valid_ = reader_.Next(&entry);
  } while (valid_ && !Passes(entry.facts.attributes, filter_));
  if (valid_) ApplyNameRules(directory_, filter_.flags, &entry);
  info_ = valid_ ? FileInfoRecord(std::move(entry.name), entry.facts) : FileInfoRecord();
}

std::u16string CDirEntry::GetPath() const { return JoinPath(directory_, info_.name); }

CPortableFile* CDirEntry::GetFile() {
  if (!file_ && valid_) file_ = std::make_unique<CPortableFile>(GetPath(), OpenMode::Read);
  if (!file_) file_ = std::make_unique<CPortableInvalidFile>();
  return file_.get();
}

platform::SystemError QueryFileInfo(std::u16string_view path, FileInfoRecord* info) {
  platform::FolderEntry entry;
  const platform::SystemError error = platform::QueryEntry(path, &entry);
  *info = error ? FileInfoRecord() : FileInfoRecord(std::move(entry.name), entry.facts);
  return error;
}

std::unique_ptr<CDirEntry> FindPathEntry(std::u16string_view path, const EntryFilter& filter) {
  const std::u16string_view pattern = LeafOf(path);
  const std::u16string_view parent = path.substr(0, pattern.data() - path.data());
  return std::make_unique<CDirEntry>(GetFullPath(parent.empty() ? u"." : parent), pattern, filter);
}

std::unique_ptr<CDirEntry> FindFiles(std::u16string_view path, EnumerationFlags flags) {
  return FindPathEntry(path, {.excluded_attributes = kFileAttributeDirectory, .flags = flags});
}

std::unique_ptr<CDirEntry> FindDirectories(std::u16string_view path, EnumerationFlags flags) {
  return FindPathEntry(path, {.required_attributes = kFileAttributeDirectory, .flags = flags});
}

uint64_t GetDirectoryTreeSize(std::u16string_view directory, std::u16string_view pattern,
                              const EntryFilter& filter) {
  uint64_t total = 0;
  std::vector<std::u16string> pending = {std::u16string(directory)};
  while (!pending.empty()) {
    const std::u16string current = std::move(pending.back());
    pending.pop_back();
    for (CDirEntry entry(current, pattern, filter); entry.IsValid(); entry.Next()) {
      const FileInfoRecord& info = entry.GetInfo();
      if (info.is_regular && !info.is_link) total += info.size;
    }
    CDirEntry child(current, u"*", {.required_attributes = kFileAttributeDirectory});
    for (; child.IsValid(); child.Next()) {
      if (!child.GetInfo().is_link) pending.push_back(child.GetPath());
    }
  }
  return total;
}

}  // namespace vorx
