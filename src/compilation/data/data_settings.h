// The settings of a data compilation that are plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "compilation/names/naming_rules.h"
#include "contracts/compilation/data_compilation.h"
#include "vorx/iso.h"

namespace vorx {

inline constexpr char kProductDisplayName[] = "Vorx Disc Writer";
inline constexpr uint32_t kDataBlockSize = 2048;

constexpr uint64_t BlocksFor(uint64_t bytes) {
  return bytes / kDataBlockSize + (bytes % kDataBlockSize != 0);
}

enum class FileSystemKind : uint32_t {
  Iso9660 = 0,  // with or without Joliet
  Udf = 1,
  Bridge = 2,  // both
};

enum class SecondTreeKind : uint32_t {
  None = 0,
  JoinsFirst = 1,  // its files are in the file lists of the first tree
  OwnLists = 2,
};

// The ISO 9660 and Joliet options that are set together.
struct IsoSettings {
  NameKind level = NameKind::IsoLevel1;  // or IsoLevel2
  CharacterSet character_set = CharacterSet::Iso9660;
  bool joliet = true;
  bool deeper_than_8 = true;
  bool more_than_255_characters = true;  // in a path
  bool version_extension = false;        // ";1" after file names
  bool mode2 = false;
  bool long_joliet_names = false;

  bool operator==(const IsoSettings&) const = default;
};

enum class BootImageKind : uint32_t {
  File = 0,
  LogicalDrive = 1,
  GeneratedFat = 3,  // of the second tree
  SharedFat = 4,     // of the first
};

struct BootSettings {
  static constexpr uint16_t kStandardLoadSegment = 0x7C0;
  static constexpr uint16_t kStandardSectorCount = 1;

  bool bootable = false;
  BootImageKind image_kind = BootImageKind::LogicalDrive;
  std::u16string image_path = u"C:\\IMAGE.IMG";
  std::optional<int> drive_index = 0;  // 0 is A:
  uint32_t platform = VORX_BOOT_PLATFORM_X86;
  std::string message = "Vorx Boot-Loader V6.0";
  // Without it the next three give way to the standard values; only a drive keeps its emulation.
  bool expert_settings = false;
  uint32_t emulation = VORX_BOOT_FLOPPY_1440;
  uint16_t load_segment = kStandardLoadSegment;
  uint16_t sector_count = kStandardSectorCount;
  // The text number of the language that a DOS boot floppy is set to; none for U.S. English.
  std::optional<int32_t> dos_language;
};

// None stands for a date that is not set.
struct VolumeDates {
  std::optional<CPortableTime> creation;
  std::optional<CPortableTime> modification;
  std::optional<CPortableTime> expiration;
  std::optional<CPortableTime> effective;

  bool operator==(const VolumeDates&) const = default;
};

// Which time the items are recorded with.
enum class FileDateMode : uint32_t { Own = 0, Compilation = 1, Fixed = 2 };

struct MultisessionSettings {
  MultisessionType type = MultisessionType::Continue;
  std::array<uint32_t, 5> parameters{};  // kept for the application

  bool operator==(const MultisessionSettings&) const = default;
};

// Settings that depend on no other. Any of them may change until the files are harvested.
struct DataSettings {
  FileSystemKind file_system = FileSystemKind::Iso9660;
  bool rock_ridge = false;
  NameKind name_mode = NameKind::Long;
  bool single_volume_name = true;  // naming the root names all three volumes
  bool use_dos_names = true;
  bool update_dos_names_when_continuing = false;

  UdfMode udf_mode = UdfMode::Manual;
  UdfRevision udf_revision = UdfRevision::V102;
  std::optional<uint32_t> imported_udf_start_block;

  bool dvd_video_content = false;
  bool other_video_content = false;
  bool check_dvd_video = false;  // the VIDEO_TS folder is checked and rearranged before the burn
  bool set_adp_ty = false;

  SecondTreeKind second_tree = SecondTreeKind::None;
  BootSettings boot;

  // Their `volume` members are not used: the volume names are made valid when they are set.
  VolumeTexts<std::string> iso_texts = {.application = "VORX DISC WRITER ver 15,0,27,0"};
  VolumeTexts<std::u16string> wide_texts = {.application = u"Vorx Disc Writer ver 15,0,27,0"};
  VolumeDates dates;
  FileDateMode file_date_mode = FileDateMode::Own;
  CPortableTime fixed_file_date;
  CPortableTime compilation_time;

  bool multisession_allowed = true;
  bool force_incremental = false;
  DiscCheckMode disc_check_mode = DiscCheckMode::ByTransfer;
  uint32_t recorder_capacity = 0;  // blocks; 0 unless the caller has asked for it
  bool generator_option = false;   // VORX_ISO_GENERATOR_OPTION
};

}  // namespace vorx
