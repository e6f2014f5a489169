/*
 * Builds the boot record and boot catalog of an El Torito disc as raw bytes, and reads an emulated
 * diskette's size from catalog entries. The record points to the catalog and the catalog to the
 * boot image, so both block numbers must be known first.
 */
#include "modules/iso9660/format/el_torito.h"

#include <algorithm>

#include "modules/iso9660/format/volume_descriptor.h"

namespace vorx::iso9660 {
namespace {

constexpr size_t kBootSystem = 7;
constexpr size_t kCatalogBlock = 71;
constexpr std::string_view kBootSystemText = "EL TORITO SPECIFICATION";

constexpr size_t kMediaType = 33;
constexpr size_t kImageBlock = 40;
constexpr uint32_t kDisketteKilobytes[] = {0, 1200, 1440, 2880};  // by media type

}  // namespace

std::vector<uint8_t> MakeBootRecord(uint32_t catalog_block) {
  std::vector<uint8_t> sector = MakeDescriptor(DescriptorType::BootRecord);
  std::ranges::copy(kBootSystemText, &sector[kBootSystem]);
  WriteLittleEndian32(&sector[kCatalogBlock], catalog_block);
  return sector;
}

std::vector<uint8_t> MakeBootCatalog(ByteView entries, uint32_t image_block) {
  std::vector<uint8_t> catalog(kBootCatalogSize);
  std::ranges::copy(entries.Sub(0, kBootCatalogSize), catalog.begin());
  // This replaces whatever block the given entries hold, so it must follow the copy.
  WriteLittleEndian32(&catalog[kImageBlock], image_block);
  return catalog;
}

uint32_t GetEmulatedDisketteSize(ByteView entries) {
  // Type 2 gives 1440 * 1024 = 1474560 bytes; type 0 and types past the table give 0.
  const uint8_t type = entries.U8(kMediaType);
  return type < std::size(kDisketteKilobytes) ? kDisketteKilobytes[type] * 1024 : 0;
}

}  // namespace vorx::iso9660
