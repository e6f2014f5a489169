// Directory enumeration.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/time/portable_time.h"
#include "platform/file_system.h"
#include "platform/flags.h"

namespace vorx {

class CPortableFile;

// All that is known of a directory entry. For a link these are the facts of its target.
struct FileInfoRecord {
  static constexpr uint64_t kDirectorySize = UINT64_MAX;

  FileInfoRecord() = default;
  FileInfoRecord(std::u16string entry_name, const platform::FileFacts& facts);

  bool IsDirectory() const { return attributes & kFileAttributeDirectory; }
  bool operator==(const FileInfoRecord&) const = default;

  std::u16string name;
  uint32_t attributes = 0;
  CPortableTime creation_time;  // the last access where the volume keeps none
  CPortableTime last_access_time;
  CPortableTime last_write_time;
  uint64_t size = 0;
  bool found = false;
  bool is_link = false;
  bool is_regular = false;          // neither a directory nor a device, a pipe or a broken link
  platform::FileIdentity identity;  // known for directories: meeting one again means a cycle
  std::optional<platform::PosixFacts> posix;
};

enum class EnumerationFlags : uint32_t {
  None = 0,
  ShortNameIfUnusable = 2,  // the 8.3 name where the long one cannot be opened
  FoldCapitals = 4,         // "READ.ME" as "Read.me", for entries without a creation time
  FoldAllCapitals = 8,  // with FoldCapitals: for the others too, unless the system is multi-byte
};
VORX_FLAG_OPERATORS(EnumerationFlags);

// Which entries an enumeration delivers, and how it spells them.
struct EntryFilter {
  uint32_t required_attributes = 0;
  uint32_t excluded_attributes = 0;
  EnumerationFlags flags = EnumerationFlags::None;
};

// Stands on an entry of a directory, never "." or "..", in the system's order:
//
//   CDirEntry entry(directory);
//   for (; entry.IsValid(); entry.Next()) Use(entry.GetPath(), entry.GetInfo());
//   if (entry.GetError()) ...
class CDirEntry {
 public:
  explicit CDirEntry(std::u16string_view directory, std::u16string_view pattern = u"*",
                     const EntryFilter& filter = {});
  ~CDirEntry();

  bool IsValid() const { return valid_; }
  void Next();
  // Why the enumeration ended early; 0 when it has reached the end or is still going.
  platform::SystemError GetError() const { return reader_.error(); }

  const std::u16string& GetDirectory() const { return directory_; }

  // These describe the current entry and cost no system call.
  const FileInfoRecord& GetInfo() const { return info_; }
  std::u16string GetPath() const;
  // The entry opened for reading only (a file that has gone since is not made again), made on
  // demand and kept until Next(). After the end, a CPortableInvalidFile.
  CPortableFile* GetFile();
  // Null unless GetFile() has made it.
  CPortableFile* PeekFile() const { return file_.get(); }

 private:
  void Advance();

  const std::u16string directory_;
  const EntryFilter filter_;
  platform::FolderReader reader_;
  FileInfoRecord info_;
  std::unique_ptr<CPortableFile> file_;
  bool valid_ = false;
};

// Everything about one path with one system call. On failure `*info` is empty.
platform::SystemError QueryFileInfo(std::u16string_view path, FileInfoRecord* info);

// Enumerations whose pattern is the last component of `path`.
std::unique_ptr<CDirEntry> FindPathEntry(std::u16string_view path, const EntryFilter& filter = {});
std::unique_ptr<CDirEntry> FindFiles(std::u16string_view path, EnumerationFlags flags = {});
std::unique_ptr<CDirEntry> FindDirectories(std::u16string_view path, EnumerationFlags flags = {});

// The bytes of the matching files in a directory and below it. Links and entries that cannot be
// read count nothing.
uint64_t GetDirectoryTreeSize(std::u16string_view directory, std::u16string_view pattern = u"*",
                              const EntryFilter& filter = {});

}  // namespace vorx
