/*
 * Translates between sectors and descriptor structures. RecordedDescriptor::Parse takes the fields
 * as they stand from a sector with the standard identifier. VolumeDescriptor::Parse builds on it,
 * but accepts just the kinds that GetHierarchyKind knows, trims the texts, converts the dates and
 * reads the root record. Write goes the other way, from the zeroed sector that MakeDescriptor
 * prepares, so what it does not set stays zero. Texts remain in their recorded bytes throughout,
 * two for each UTF-16 unit in Joliet.
 */
#include "formats/iso9660/volume_descriptor.h"

#include <algorithm>

namespace vorx::iso9660 {
namespace {

constexpr size_t kType = 0;
constexpr size_t kStandardId = 1;
constexpr size_t kVersion = 6;
constexpr size_t kVolumeBlocks = 80;
constexpr size_t kEscapeSequences = 88;
constexpr size_t kVolumeSetSize = 120;
constexpr size_t kVolumeNumber = 124;
constexpr size_t kBlockSize = 128;
constexpr size_t kPathTableSize = 132;
constexpr size_t kLittleEndianPathTable = 140;
constexpr size_t kOptionalLittleEndianPathTable = 144;
constexpr size_t kBigEndianPathTable = 148;
constexpr size_t kOptionalBigEndianPathTable = 152;
constexpr size_t kRootRecord = 156;
constexpr size_t kDates = 813;
constexpr size_t kStructureVersion = 881;
constexpr size_t kXaSignature = 1024;

struct TextField {
  size_t offset;
  size_t size;
};
// The order is that of the indexes into `texts`, not of the offsets: the field at 40 comes before
// the one at 8.
constexpr TextField kTextFields[VolumeDescriptor::kTextCount] = {
    {40, 32},   {8, 32},   {190, 128}, {318, 128}, {446, 128},
    {574, 128}, {702, 37}, {739, 37},  {776, 37},
};

constexpr std::string_view kStandardIdText = "CD001";
constexpr std::string_view kXaSignatureText = "CD-XA001";
constexpr std::string_view kJolietLevels[] = {"%/@", "%/C", "%/E"};
constexpr std::string_view kJolietLevel3 = kJolietLevels[2];
constexpr uint8_t kFirstVersion = 1;
constexpr uint8_t kEnhancedVersion = 2;

std::string_view SpaceOf(HierarchyKind kind) {
  // The length has to be given, since the literal starts with a null and would otherwise make an
  // empty view. ReadText and WriteText divide by this size, so it must not be 0.
  return kind == HierarchyKind::Joliet ? std::string_view("\0 ", 2) : " ";
}

// `text` is the whole field.
std::string ReadText(std::string_view text, std::string_view space) {
  // Joliet's units are two bytes, so a field of 37 loses its last byte, and the stripping goes on
  // in pairs: the bytes 00 41 00 20 00 20 become 00 41.
  text.remove_suffix(text.size() % space.size());
  const std::string nul(space.size(), '\0');
  while (text.ends_with(space) || text.ends_with(nul)) text.remove_suffix(space.size());
  return std::string(text);
}

void WriteText(uint8_t* sector, TextField field, std::string text, std::string_view space) {
  // Rounds down as ReadText does: of a Joliet field of 37 bytes, 36 are written and the last stays
  // zero. A text longer than this is cut.
  const size_t size = field.size - field.size % space.size();
  while (text.size() < size) text += space;
  std::copy_n(text.begin(), size, sector + field.offset);
}

}  // namespace

std::vector<uint8_t> MakeDescriptor(DescriptorType type) {
  std::vector<uint8_t> sector(kSectorSize);
  sector[kType] = static_cast<uint8_t>(type);
  std::ranges::copy(kStandardIdText, &sector[kStandardId]);
  sector[kVersion] = kFirstVersion;
  return sector;
}

std::optional<DescriptorType> GetDescriptorType(ByteView sector) {
  if (sector.Text(kStandardId, kStandardIdText.size()) != kStandardIdText) return std::nullopt;
  // The byte is passed on even if no named type has its value, so callers compare the answer with
  // the types they want.
  return DescriptorType{sector.U8(kType)};
}

bool HasTerminatorType(ByteView sector) {
  // Looks at the type byte alone, without the standard identifier that GetDescriptorType asks for.
  return sector.U8(kType) == static_cast<uint8_t>(DescriptorType::Terminator);
}

std::optional<HierarchyKind> GetHierarchyKind(ByteView sector) {
  const auto type = GetDescriptorType(sector);
  if (type == DescriptorType::Primary) return HierarchyKind::Primary;
  if (type != DescriptorType::Supplementary) return std::nullopt;
  // Comes before the test of the version, so a sector with one of these escape sequences is Joliet
  // even at version 2.
  if (std::ranges::count(kJolietLevels, sector.Text(kEscapeSequences, kJolietLevel3.size()))) {
    return HierarchyKind::Joliet;
  }
  if (sector.U8(kVersion) == kEnhancedVersion) return HierarchyKind::Enhanced;
  return std::nullopt;
}

std::optional<VolumeDescriptor> VolumeDescriptor::Parse(ByteView sector) {
  const auto kind = GetHierarchyKind(sector);
  const auto recorded = RecordedDescriptor::Parse(sector);
  const auto root = DirectoryRecord::Parse(sector.Sub(kRootRecord));
  if (!kind || !recorded || !root) return std::nullopt;

  VolumeDescriptor result;
  result.kind = *kind;
  for (size_t i = 0; i < kTextCount; ++i) {
    result.texts[i] = ReadText(recorded->texts[i], SpaceOf(*kind));
  }
  for (size_t i = 0; i < kDateCount; ++i) {
    result.dates[i] = ReadLongTime(sector.Sub(kDates + i * kLongTimeSize));
  }
  result.volume_blocks = recorded->volume_blocks;
  result.block_size = recorded->block_size;
  result.path_table_size = recorded->path_table_size;
  result.little_endian_path_table = recorded->little_endian_path_tables[0];
  result.big_endian_path_table = recorded->big_endian_path_tables[0];
  result.root = *root;
  // The root keeps neither of these: Write puts in kSelfIdentifier itself.
  result.root.identifier = {};
  result.root.system_use = {};
  result.is_xa = sector.Text(kXaSignature, kXaSignatureText.size()) == kXaSignatureText;
  return result;
}

std::optional<RecordedDescriptor> RecordedDescriptor::Parse(ByteView sector) {
  const auto type = GetDescriptorType(sector);
  if (!type) return std::nullopt;
  RecordedDescriptor result;
  result.type = *type;
  result.version = sector.U8(kVersion);
  for (size_t i = 0; i < VolumeDescriptor::kTextCount; ++i) {
    result.texts[i] = sector.Text(kTextFields[i].offset, kTextFields[i].size);
  }
  for (size_t i = 0; i < VolumeDescriptor::kDateCount; ++i) {
    result.dates[i] = SplitLongTime(sector.Sub(kDates + i * kLongTimeSize));
  }
  result.volume_blocks = sector.Le32(kVolumeBlocks);
  result.volume_set_size = sector.Le16(kVolumeSetSize);
  result.volume_number = sector.Le16(kVolumeNumber);
  result.block_size = sector.Le16(kBlockSize);
  result.path_table_size = sector.Le32(kPathTableSize);
  result.little_endian_path_tables = {sector.Le32(kLittleEndianPathTable),
                                      sector.Le32(kOptionalLittleEndianPathTable)};
  // The path tables' locations are recorded in one byte order each, so this pair needs the
  // big-endian read. Numbers that are recorded in both orders are taken from their first half.
  result.big_endian_path_tables = {sector.Be32(kBigEndianPathTable),
                                   sector.Be32(kOptionalBigEndianPathTable)};
  result.structure_version = sector.U8(kStructureVersion);
  return result;
}

std::vector<uint8_t> VolumeDescriptor::Write() const {
  std::vector<uint8_t> sector = MakeDescriptor(
      kind == HierarchyKind::Primary ? DescriptorType::Primary : DescriptorType::Supplementary);
  // Version 2 is what GetHierarchyKind tells an enhanced descriptor by. Joliet is told by its
  // escape sequence and stays at version 1.
  sector[kVersion] = sector[kStructureVersion] =
      kind == HierarchyKind::Enhanced ? kEnhancedVersion : kFirstVersion;
  if (kind == HierarchyKind::Joliet) std::ranges::copy(kJolietLevel3, &sector[kEscapeSequences]);
  if (is_xa) std::ranges::copy(kXaSignatureText, &sector[kXaSignature]);
  for (size_t i = 0; i < kTextCount; ++i) {
    WriteText(sector.data(), kTextFields[i], texts[i], SpaceOf(kind));
  }
  for (size_t i = 0; i < kDateCount; ++i) {
    WriteLongTime(&sector[kDates + i * kLongTimeSize], dates[i]);
  }
  WriteBothEndian32(&sector[kVolumeBlocks], volume_blocks);
  WriteBothEndian16(&sector[kVolumeSetSize], 1);
  WriteBothEndian16(&sector[kVolumeNumber], 1);
  WriteBothEndian16(&sector[kBlockSize], block_size);
  WriteBothEndian32(&sector[kPathTableSize], path_table_size);
  WriteLittleEndian32(&sector[kLittleEndianPathTable], little_endian_path_table);
  WriteBigEndian32(&sector[kBigEndianPathTable], big_endian_path_table);

  DirectoryRecord record = root;
  // With this identifier the record has to end before the text field at 190, which leaves it 190 -
  // 156 = 34 bytes.
  record.identifier = kSelfIdentifier;
  record.Write(&sector[kRootRecord]);
  return sector;
}

}  // namespace vorx::iso9660
