// File operations by path on one volume of a file-system driver, in the manner of a command shell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fsaccess/commands/directory_list.h"
#include "vorx/entry_extensions.h"
#include "vorx/helpers.h"

namespace vorx {

// A path starts at the current directory, even when it begins with a separator. Both '\' and '/'
// separate, "." and ".." are understood, and letter case is ignored. A name is one component.
//
// OutOfRange stands for an entry that is missing or of the wrong kind, and for a bad name;
// NotAvailable for a volume that cannot be changed. Other results are the driver's.
class CVorxFileSystemCmds {
 public:
  // Either may be null. The access only tells the capacity. The volume's driver must outlive the
  // object, and so must a volume that is not handed over.
  CVorxFileSystemCmds(IVorxFileSystemVolume* volume, IVorxFileSystemBlockAccess* access);
  CVorxFileSystemCmds(VorxPtr<IVorxFileSystemVolume> volume, IVorxFileSystemBlockAccess* access);

  const char16_t* GetVolumeName() const;  // null when it has none
  std::optional<VorxFSVolumeType> GetFileSystemType() const;
  uint64_t GetCapacity() const;  // the bytes of the first track

  // Null when the path leads nowhere.
  VorxPtr<IVorxFileSystemEntry> FindEntry(std::u16string_view path) const;
  FSResult ChangeDirectory(std::u16string_view path);

  // Nothing unless the file delivers exactly as many bytes as its entry says.
  std::optional<std::string> ReadWholeFile(std::u16string_view path) const;
  // Fills the whole buffer, or fails.
  FSResult ReadBytes(std::u16string_view path, int64_t offset, std::span<uint8_t> buffer) const;
  // The offset in the file of the first occurrence of these bytes at or after `start`, or -1.
  int64_t FindText(std::string_view text, std::u16string_view path, uint64_t start = 0) const;

  // Overwrites the bytes from `offset` on; the file grows where they pass its end.
  FSResult WriteText(std::u16string_view path, int64_t offset, std::string_view text);
  // Empties the file.
  FSResult RunEntryObject(std::u16string_view path);

  // These make an entry in the current directory.
  FSResult MakeDirectory(const std::u16string& name);
  FSResult WriteNewFile(const std::u16string& name, std::string_view data, bool replace);
  FSResult CopyFile(std::u16string_view source_path, const std::u16string& name, bool replace);

  // These refuse the current directory and those above it. Rename() also refuses a name that the
  // current directory has.
  FSResult Rename(std::u16string_view path, const std::u16string& new_name);
  FSResult MoveEntry(std::u16string_view source_path, std::u16string_view directory_path,
                     const std::u16string& new_name, bool replace);
  FSResult DeleteFile(std::u16string_view path);
  FSResult RemoveDirectory(std::u16string_view path);  // when it is empty
  FSResult RemoveDirectoryTree(std::u16string_view path);

 private:
  std::optional<CVorxFileSystemDirList> Resolve(std::u16string_view path) const;
  VorxPtr<IVorxFileSystemEntry> FindFile(std::u16string_view path) const;
  VorxPtr<IVorxFileSystemEntry> FindEntryOffCurrentPath(std::u16string_view path) const;
  IVorxFSExtWrite* GetCurrentWriteExtension() const;
  VorxPtr<IVorxFSEntryTemplate> CreateTemplate() const;

  IVorxFileSystemBlockAccess* access_;
  IVorxFileSystemVolume* volume_;
  VorxPtr<IVorxFileSystemVolume> owned_volume_;
  CVorxFileSystemDirList current_;
};

}  // namespace vorx
