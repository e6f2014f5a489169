#include "compilation/boot/dos_boot_image.h"

#include <algorithm>
#include <array>
#include <clocale>

#include "compilation/boot/dos_languages.h"
#include "formats/fat/boot_sector.h"
#include "foundation/paths/path_syntax.h"
#include "fsaccess/drivers/driver_loader.h"
#include "platform/text_case.h"
#include "vorx/helpers.h"
#include "vorx/iso.h"

namespace vorx {
namespace {

constexpr std::u16string_view kImageName = u"DosBootimage.IMA";
constexpr int64_t kImageKilobytes = 1440;
constexpr std::u16string_view kConfigFile = u"DCONFIG.SYS";
constexpr std::u16string_view kBatchFile = u"AUTODOS7.BAT";

constexpr uint32_t kSectorSize = 512;
using Sector = std::array<uint8_t, kSectorSize>;

constexpr uint8_t kTableCount = 2;
constexpr uint8_t kFloppyMedium = 0xF0;
constexpr uint8_t kHardDiskMedium = 0xF8;

// The image's boot sector, if it is that of a floppy disk with boot code.
std::optional<fat::BootSector> ParseFloppyBootSector(const Sector& sector) {
  const auto boot = fat::BootSector::Parse(sector);
  if (!fat::HasBootCode(sector) || !boot || boot->sector_size != kSectorSize ||
      boot->sectors_per_cluster != 1 || boot->table_count != kTableCount ||
      boot->medium != kFloppyMedium) {
    return std::nullopt;
  }
  return boot;
}

bool ReadSector(IVorxFileSystemBlockAccess& access, uint64_t number, Sector& sector) {
  uint64_t done = 0;
  return access.Read(sector.data(), number, 1, &done) == FSResult::Ok && done == 1;
}

template <typename Change>
bool ChangeSector(IVorxFileSystemBlockAccess& access, uint64_t number, Change change) {
  Sector sector;
  if (!ReadSector(access, number, sector)) return false;
  change(std::span(sector));
  uint64_t done = 0;
  return access.Write(sector.data(), number, 1, &done) == FSResult::Ok && done == 1;
}

// The boot sector and each allocation table say which medium the volume lies on.
bool SetMedium(IVorxFileSystemBlockAccess& access, const fat::BootSector& boot, uint8_t medium) {
  const auto set_table = [&](std::span<uint8_t> table) { fat::SetTableMedium(table, medium); };
  return ChangeSector(access, 0,
                      [&](std::span<uint8_t> sector) { fat::SetMedium(sector, medium); }) &&
         ChangeSector(access, boot.TableOffset(0) / kSectorSize, set_table) &&
         ChangeSector(access, boot.TableOffset(1) / kSectorSize, set_table);
}

}  // namespace

bool IsDosBootImagePath(std::u16string_view path) {
  return path.size() >= kImageName.size() &&
         EqualsNoCase(path.substr(path.size() - kImageName.size()), kImageName);
}

CDOSBootimagePFile::CDOSBootimagePFile(std::u16string_view path)
    : path_(path), plain_(path, OpenMode::Read) {
  if (EqualsNoCase(LeafOf(path), kImageName) && plain_.GetLength() / 1024 == kImageKilobytes) {
    OpenFloppy();
  }
}

void CDOSBootimagePFile::OpenFloppy() {
  access_ = CreateBlockAccessFromPath(path_, BlockAccessMode::WriteToMemory);
  if (access_) driver_ = CreateDriverWrapFromDll(*access_, 0, kFatImportModule);
  if (driver_) {
    commands_.emplace(VorxPtr<IVorxFileSystemVolume>(driver_->GetVolume(0)), access_.get());
    if (commands_->FindEntry(kBatchFile)) return;
  }
  commands_.reset();
  driver_.reset();
  access_.reset();
}

void CDOSBootimagePFile::PatchConfigSysLanguage(std::u16string_view key, bool from_locale) {
  const DosLanguageSettings* const unchanged = &GetDefaultDosLanguage();
  const DosLanguageSettings* language = unchanged;
  if (from_locale) language = &GetDosLanguageOfLocale(std::setlocale(LC_CTYPE, nullptr));
  if (language == unchanged) language = &LookupDosLanguageSettings(key, /*by_localized_name=*/true);
  if (language == unchanged) return;

  const std::pair<std::string_view, std::string_view> settings[] = {
      {"COUNTRY=", language->country},
      {"SET CODE_PAGE=", language->code_page},
      {"SET KEYB_LO=", language->keyboard}};
  for (const auto& [name, value] : settings) {
    if (!WriteAtText(kConfigFile, name, name.size(), value)) break;
  }
}

bool CDOSBootimagePFile::EnableStartProgram() {
  if (!WriteAtText(kConfigFile, "GOTO o_alldrv", 0, "REM  ")) return false;
  const int64_t at = commands_->FindText("REM STARTQX.COM", kBatchFile);
  return commands_->WriteText(kBatchFile, at, "STARTQX.COM    ") == FSResult::Ok;
}

bool CDOSBootimagePFile::ApplyEmulation(uint32_t emulation) {
  if (!commands_) return false;
  if (emulation == VORX_BOOT_HARD_DISK) return ConvertToHardDiskImage();
  return emulation == VORX_BOOT_FLOPPY_1440;
}

// Writes `skipped` bytes behind the start of the first `found`, which must not begin the file.
bool CDOSBootimagePFile::WriteAtText(std::u16string_view file, std::string_view found,
                                     size_t skipped, std::string_view text) {
  const int64_t at = commands_ ? commands_->FindText(found, file) : -1;
  return at > 0 &&
         commands_->WriteText(file, at + static_cast<int64_t>(skipped), text) == FSResult::Ok;
}

// The image gets no partition table: DOS finds the volume in the disk's first sector.
bool CDOSBootimagePFile::ConvertToHardDiskImage() {
  Sector sector;
  if (!ReadSector(*access_, 0, sector)) return false;
  const std::optional<fat::BootSector> boot = ParseFloppyBootSector(sector);
  if (!boot) return false;
  if (!SetMedium(*access_, *boot, kHardDiskMedium)) {
    SetMedium(*access_, *boot, kFloppyMedium);
    return false;
  }
  MoveToDriveC(kConfigFile);
  MoveToDriveC(kBatchFile);
  return true;
}

void CDOSBootimagePFile::MoveToDriveC(std::u16string_view file) {
  constexpr std::string_view kFloppyRoot = "A:\\";
  std::string text = commands_->ReadWholeFile(file).value_or("");
  size_t at = text.find(kFloppyRoot, 1);
  if (at == text.npos) return;
  for (; at != text.npos; at = text.find(kFloppyRoot, at)) text[at] = 'C';
  commands_->WriteText(file, 0, text);
}

FileError CDOSBootimagePFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!commands_) return plain_.Read(buffer, count, read);
  if (buffer == nullptr || read == nullptr || count == 0) return kFileFailed;
  auto* const out = static_cast<uint8_t*>(buffer);
  std::fill_n(out, count, 0);
  *read = 0;
  const uint64_t size = commands_->GetCapacity();
  while (*read < count && position_ < size) {
    Sector sector;
    if (!ReadSector(*access_, position_ / kSectorSize, sector)) return kFileFailed;
    const auto skipped = static_cast<uint32_t>(position_ % kSectorSize);
    const uint32_t taken = std::min(kSectorSize - skipped, count - *read);
    std::copy_n(&sector[skipped], taken, out + *read);
    *read += taken;
    position_ += taken;
  }
  return kFileOk;
}

FileError CDOSBootimagePFile::GetError() {
  if (path_.empty()) return kFileFailed;
  return commands_ ? kFileOk : plain_.GetError();
}

FileError CDOSBootimagePFile::GetPosition(uint64_t* position) {
  if (!commands_) return plain_.GetPosition(position);
  if (position == nullptr) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CDOSBootimagePFile::Seek(SeekOrigin origin, int64_t offset) {
  if (!commands_) return plain_.Seek(origin, offset);
  uint64_t base = 0;
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: break;
    case SeekOrigin::End: base = commands_->GetCapacity(); break;
    case SeekOrigin::Current: base = position_; break;
    default: return kFileFailed;
  }
  const uint64_t target = base + static_cast<uint64_t>(offset);
  if (target > INT64_MAX) return kFileFailed;  // before the start, too
  position_ = target;
  return kFileOk;
}

FileError CDOSBootimagePFile::Close() {
  position_ = 0;
  return plain_.Close();
}

FileError CDOSBootimagePFile::GetSize(uint64_t* size) {
  if (size == nullptr) return kFileFailed;
  if (!commands_) return plain_.GetSize(size);
  *size = commands_->GetCapacity();
  return kFileOk;
}

}  // namespace vorx
