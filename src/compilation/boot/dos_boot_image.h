// A DOS boot floppy whose start files are adapted before it goes onto a disc.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files/portable_file.h"
#include "fsaccess/commands/file_system_commands.h"
#include "vorx/helpers.h"

namespace vorx {

// True when the path ends with "DosBootimage.IMA", in any letter case.
bool IsDosBootImagePath(std::u16string_view path);

// Reads as the floppy with the edits made so far; they stay in memory, and the file is only read.
//
// An image can be edited when it is named "DosBootimage.IMA", is a FAT floppy of 1.44 MB and holds
// AUTODOS7.BAT. Any other is served as it is: its edits do nothing and answer false.
class CDOSBootimagePFile final : public PFile {
 public:
  explicit CDOSBootimagePFile(std::u16string_view path);

  // Writes the country, code page and keyboard of a language, given by its name in the message
  // file, into DCONFIG.SYS. With `from_locale` the C locale's language goes first. U.S. English
  // changes nothing.
  void PatchConfigSysLanguage(std::u16string_view key, bool from_locale);
  // Makes the floppy run STARTQX.COM.
  bool EnableStartProgram();
  // Suits the floppy to a VORX_BOOT_... emulation: a floppy of 1.44 MB, or a hard disk.
  bool ApplyEmulation(uint32_t emulation);

  // The copy has none of the edits.
  std::unique_ptr<PFile> Clone() override { return std::make_unique<CDOSBootimagePFile>(path_); }
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is added.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // Goes back to the start; the edits stay.
  FileError Close() override;
  const char16_t* GetFileName() override { return u"DosBootimagePFile"; }
  FileError GetSize(uint64_t* size) override;

  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  void OpenFloppy();
  bool WriteAtText(std::u16string_view file, std::string_view found, size_t skipped,
                   std::string_view text);
  bool ConvertToHardDiskImage();
  void MoveToDriveC(std::u16string_view file);

  std::u16string path_;
  CPortableFile plain_;
  VorxPtr<IVorxFileSystemBlockAccess> access_;
  VorxPtr<IVorxMediumDriver> driver_;
  std::optional<CVorxFileSystemCmds> commands_;  // none: `plain_` is served
  uint64_t position_ = 0;
};

}  // namespace vorx
