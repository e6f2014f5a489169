#include "compilation/boot/el_torito.h"

#include <algorithm>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

// El Torito 2.1
constexpr uint8_t kValidationHeaderId = 1;
constexpr size_t kPlatformAt = 1;
constexpr size_t kIdTextAt = 4;
constexpr size_t kIdTextSize = 24;
constexpr size_t kChecksumAt = 28;
constexpr size_t kKeyAt = 30;
constexpr uint16_t kKey = 0xAA55;

// El Torito 2.2
constexpr size_t kInitialEntryAt = 32;
constexpr uint8_t kBootable = 0x88;
constexpr size_t kMediaTypeAt = kInitialEntryAt + 1;
constexpr size_t kLoadSegmentAt = kInitialEntryAt + 2;
constexpr size_t kSectorCountAt = kInitialEntryAt + 6;

}  // namespace

BootEntry BuildElToritoValidationEntry(std::string_view id_text, uint8_t platform) {
  BootEntry catalog{kValidationHeaderId};
  catalog[kPlatformAt] = platform;
  std::ranges::copy(id_text.substr(0, kIdTextSize), &catalog[kIdTextAt]);
  WriteLittleEndian16(&catalog[kKeyAt], kKey);

  uint16_t sum = 0;
  for (size_t at = 0; at < kInitialEntryAt; at += 2) sum += ReadLittleEndian16(&catalog[at]);
  WriteLittleEndian16(&catalog[kChecksumAt], static_cast<uint16_t>(-sum));
  return catalog;
}

void SetElToritoInitialEntry(BootEntry& catalog, uint8_t media_type, uint16_t load_segment,
                             uint16_t sector_count) {
  catalog[kInitialEntryAt] = kBootable;
  catalog[kMediaTypeAt] = media_type;
  WriteLittleEndian16(&catalog[kLoadSegmentAt], load_segment);
  WriteLittleEndian16(&catalog[kSectorCountAt], sector_count);
}

}  // namespace vorx
