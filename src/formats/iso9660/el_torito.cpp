#include "formats/iso9660/el_torito.h"

#include <algorithm>

#include "formats/iso9660/volume_descriptor.h"

namespace vorx::iso9660 {
namespace {

constexpr size_t kBootSystem = 7;
constexpr size_t kCatalogBlock = 71;
constexpr std::string_view kBootSystemText = "EL TORITO SPECIFICATION";

constexpr size_t kImageBlock = 40;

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
  WriteLittleEndian32(&catalog[kImageBlock], image_block);
  return catalog;
}

}  // namespace vorx::iso9660
