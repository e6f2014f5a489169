/*
 * Reads and builds the sector that points at a boot catalog, and the catalog's first two 32-byte
 * entries. Each Parse() checks the marks of its structure and gives nothing when they are wrong;
 * each entry's Write() clears its 32 bytes before setting fields, so old contents do not survive.
 * BootCatalog goes through the parsed structs both ways, while MakeBootCatalog() copies the
 * validation entry byte for byte and rebuilds just the initial entry around a new image block.
 */
#include "formats/iso9660/el_torito.h"

#include <algorithm>

#include "formats/iso9660/volume_descriptor.h"

namespace vorx::iso9660 {
namespace {

// The boot record (El Torito 2.0).
constexpr size_t kBootSystem = 7;
constexpr size_t kBootSystemSize = 32;
constexpr size_t kCatalogBlock = 71;
constexpr std::string_view kBootSystemText = "EL TORITO SPECIFICATION";

// The validation entry (2.1).
namespace validation {
constexpr size_t kHeaderId = 0, kPlatform = 1, kIdText = 4, kChecksum = 28, kKey = 30;
constexpr uint8_t kHeaderIdValue = 1;
constexpr uint8_t kKeyValue[] = {0x55, 0xAA};
}  // namespace validation

// The initial entry (2.2) and section entries (2.4).
namespace section {
constexpr size_t kIndicator = 0, kMediaType = 1, kLoadSegment = 2, kSystemType = 4,
                 kSectorCount = 6, kImageBlock = 8, kSelectionCriteria = 12;
constexpr uint8_t kBootable = 0x88, kNotBootable = 0x00;
}  // namespace section

// The master boot record of an emulated hard disk: its first partition entry and its signature.
namespace boot_record {
constexpr size_t kFirstPartition = 446, kSystemIndicator = 4, kSignature = 510, kSize = 512;
constexpr uint8_t kSignatureValue[] = {0x55, 0xAA};
constexpr uint8_t kUnused = 0;
}  // namespace boot_record

// The 16-bit words of a sound validation entry add up to zero.
uint16_t SumOfWords(ByteView entry) {
  // The sum wraps at 16 bits, so a total of 0x10000 counts as zero.
  uint16_t sum = 0;
  for (size_t at = 0; at < kBootEntrySize; at += 2) sum += entry.Le16(at);
  return sum;
}

std::string_view TrimZeros(std::string_view text) {
  // For text of zeros alone the search gives npos, and npos + 1 wraps to 0, which leaves an empty
  // view. Zeros between other characters stay.
  return text.substr(0, text.find_last_not_of('\0') + 1);
}

}  // namespace

std::optional<ValidationEntry> ValidationEntry::Parse(ByteView entry) {
  using namespace validation;
  if (!entry.Contains(0, kBootEntrySize) || entry.U8(kHeaderId) != kHeaderIdValue ||
      entry.U8(kKey) != kKeyValue[0] || entry.U8(kKey + 1) != kKeyValue[1] ||
      SumOfWords(entry) != 0) {
    return std::nullopt;
  }
  return ValidationEntry{.platform = entry.U8(kPlatform),
                         .id_text = std::string(TrimZeros(entry.Text(kIdText, kIdTextSize)))};
}

void ValidationEntry::Write(BootEntryBytes out) const {
  using namespace validation;
  std::ranges::fill(out, 0);
  out[kHeaderId] = kHeaderIdValue;
  out[kPlatform] = platform;
  // The text field runs from byte 4 to 27, so the cut at 24 characters keeps a long text out of
  // the checksum at 28.
  std::ranges::copy(std::string_view(id_text).substr(0, kIdTextSize), &out[kIdText]);
  std::ranges::copy(kKeyValue, &out[kKey]);
  // Must come last, while the checksum field is still zero, since the sum covers every other byte.
  // With platform 0 and no text the words are 0x0001 and 0xAA55, the sum is 0xAA56 and the
  // checksum 0x55AA.
  WriteLittleEndian16(&out[kChecksum], static_cast<uint16_t>(-SumOfWords(out)));
}

std::optional<SectionEntry> SectionEntry::Parse(ByteView entry) {
  using namespace section;
  const uint8_t indicator = entry.U8(kIndicator);
  if (!entry.Contains(0, kBootEntrySize) || (indicator != kBootable && indicator != kNotBootable)) {
    return std::nullopt;
  }
  // Of the selection criteria just the byte at 12 is kept, so an entry that is parsed and written
  // again has zeros from byte 13 on.
  return SectionEntry{.bootable = indicator == kBootable,
                      .media_type = entry.U8(kMediaType),
                      .load_segment = entry.Le16(kLoadSegment),
                      .system_type = entry.U8(kSystemType),
                      .sector_count = entry.Le16(kSectorCount),
                      .image_block = entry.Le32(kImageBlock),
                      .selection_criteria = entry.U8(kSelectionCriteria)};
}

void SectionEntry::Write(BootEntryBytes out) const {
  using namespace section;
  std::ranges::fill(out, 0);
  out[kIndicator] = bootable ? kBootable : kNotBootable;
  out[kMediaType] = media_type;
  WriteLittleEndian16(&out[kLoadSegment], load_segment);
  out[kSystemType] = system_type;
  WriteLittleEndian16(&out[kSectorCount], sector_count);
  WriteLittleEndian32(&out[kImageBlock], image_block);
  out[kSelectionCriteria] = selection_criteria;
}

std::optional<BootCatalog> BootCatalog::Parse(ByteView bytes) {
  // Looks at the first 64 bytes alone; sections that follow the initial entry are not read.
  const auto validation = ValidationEntry::Parse(bytes.Sub(0, kBootEntrySize));
  const auto initial = SectionEntry::Parse(bytes.Sub(kBootEntrySize, kBootEntrySize));
  if (!validation || !initial) return std::nullopt;
  return BootCatalog{*validation, *initial};
}

std::array<uint8_t, kBootCatalogSize> BootCatalog::Write() const {
  std::array<uint8_t, kBootCatalogSize> catalog{};
  const std::span bytes(catalog);
  validation.Write(bytes.first<kBootEntrySize>());
  initial.Write(bytes.last<kBootEntrySize>());
  return catalog;
}

std::optional<BootRecord> BootRecord::Parse(ByteView sector) {
  // The id must be filled up with zeros, as those are all that is trimmed; one padded with spaces
  // does not match.
  if (GetDescriptorType(sector) != DescriptorType::BootRecord ||
      TrimZeros(sector.Text(kBootSystem, kBootSystemSize)) != kBootSystemText ||
      !sector.Contains(0, kSectorSize)) {
    return std::nullopt;
  }
  return BootRecord{sector.Le32(kCatalogBlock)};
}

std::vector<uint8_t> BootRecord::Write() const {
  std::vector<uint8_t> sector = MakeDescriptor(DescriptorType::BootRecord);
  // Copies 23 characters into a field of 32. Parse() accepts the sector only if the other 9 bytes
  // are zero, which is left to MakeDescriptor().
  std::ranges::copy(kBootSystemText, &sector[kBootSystem]);
  WriteLittleEndian32(&sector[kCatalogBlock], catalog_block);
  return sector;
}

std::vector<uint8_t> MakeBootRecord(uint32_t catalog_block) {
  return BootRecord{catalog_block}.Write();
}

std::optional<uint8_t> HardDiskPartitionType(ByteView image) {
  using namespace boot_record;
  if (image.size() < kSize || image.U8(kSignature) != kSignatureValue[0] ||
      image.U8(kSignature + 1) != kSignatureValue[1]) {
    return std::nullopt;
  }
  // The byte at 446 + 4 = 450; the other partition entries are not looked at.
  const uint8_t type = image.U8(kFirstPartition + kSystemIndicator);
  return type == kUnused ? std::nullopt : std::optional(type);
}

std::vector<uint8_t> MakeBootCatalog(ByteView entries, uint32_t image_block, ByteView image_start) {
  std::vector<uint8_t> catalog(kBootCatalogSize);
  // Copied without parsing, so the checksum stays valid for exactly these bytes.
  std::ranges::copy(entries.Sub(0, kBootEntrySize), catalog.begin());
  SectionEntry initial =
      SectionEntry::Parse(entries.Sub(kBootEntrySize, kBootEntrySize)).value_or(SectionEntry{});
  initial.image_block = image_block;
  if (initial.media_type == SectionEntry::kHardDiskEmulation) {
    // The partition table wins over the type already in the entry, which stays when the image has
    // no boot signature or its first partition is unused.
    initial.system_type = HardDiskPartitionType(image_start).value_or(initial.system_type);
  }
  initial.Write(std::span(catalog).last<kBootEntrySize>());
  return catalog;
}

}  // namespace vorx::iso9660
