// READ DISC STRUCTURE's answers (MMC-6 6.23.3), and the structures of them that are in use.
// Offsets within a structure count from the end of the answer's four-byte header.
#pragma once

#include <string_view>

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct DiscStructureAnswer {
  Bytes data;  // behind the header

  // Nothing for an answer without its header.
  static std::optional<DiscStructureAnswer> Parse(ByteView answer);
  Bytes Write() const;
};

// Of a DVD's physical format information.
struct DvdPhysicalFormat {
  uint8_t book_type = 0;
  uint8_t part_version = 0;
  uint8_t disc_size = 0;
  uint8_t maximum_rate = 0;
  uint8_t layers = 1;
  bool opposite_track_path = false;
  uint8_t layer_type = 0;  // bits: pressed 1, recordable 2, rewritable 4
  uint8_t densities = 0;
  uint32_t data_start = 0;  // physical sector numbers, 24 bits
  uint32_t data_end = 0;
  uint32_t layer0_end = 0;
  bool has_burst_cutting_area = false;

  static std::optional<DvdPhysicalFormat> Parse(ByteView data);
  Bytes Write() const;  // the 2048 bytes of the structure
};

// What a DVD+R or DVD+RW's physical format information says of its maker.
struct DvdPlusMaker {
  std::string_view manufacturer;
  std::string_view media_type;
  uint8_t revision = 0;
  uint8_t application_code = 0;
  uint8_t extended_information = 0;
};
DvdPlusMaker ParseDvdPlusMaker(ByteView physical_format);
void WriteDvdPlusMaker(Bytes& physical_format, std::string_view manufacturer,
                       std::string_view media_type);

// What a DVD-RAM's physical format information says of its maker.
struct DvdRamMaker {
  std::string_view name;
  std::string_view supplementary;
};
DvdRamMaker ParseDvdRamMaker(ByteView physical_format);

// The pre-recorded information of a DVD-R or DVD-RW, in five fields of eight bytes.
struct DvdMinusMaker {
  uint8_t application_code = 0;
  uint8_t physical_code = 0;
  std::string_view manufacturer_first;  // the manufacturer's ID, in two parts
  std::string_view manufacturer_second;
};
DvdMinusMaker ParseDvdMinusMaker(ByteView pre_recorded);
Bytes WriteDvdMinusMaker(std::string_view first, std::string_view second);

// The layers of a Blu-ray disc, from its disc information.
uint8_t ParseBluRayLayers(ByteView disc_information);
Bytes WriteBluRayDiscInformation(std::string_view disc_type, uint8_t layers, uint8_t layer_type);

// 1 for CSS or CPPM, 2 for CPRM; 0 for none.
uint8_t ParseProtectionSystem(ByteView copyright);

struct LayerBoundary {
  bool initialized = false;  // by a SEND DISC STRUCTURE
  uint32_t layer0_blocks = 0;

  static std::optional<LayerBoundary> Parse(ByteView data);
  Bytes Write() const;
};

// The first block of the recording management area.
struct RecordingManagement {
  uint32_t last_sector = 0;
  uint16_t format = 0;  // 3 for restricted overwrite

  static RecordingManagement Parse(ByteView data);
};
inline constexpr uint16_t kRestrictedOverwriteFormat = 3;

// The list of disc control blocks: a DVD's names the readable ones, a Blu-ray disc's is its
// physical access control clusters' headers. Zeros are left out.
std::vector<uint32_t> ParseControlBlockList(ByteView data, bool blu_ray);

}  // namespace vorx::mmc
