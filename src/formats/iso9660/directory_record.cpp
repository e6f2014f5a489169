/*
 * Reads directory records into structs and writes them back, and builds path table records and the
 * XA field. Parse() returns views into the caller's bytes, which must outlive the record. Parsing,
 * sizing and writing all find the system use field through SizeUpToSystemUse(), so they agree on
 * the padding after the identifier. A caller zeroes a buffer of RecordedSize() bytes before
 * Write(), which skips the pad byte and a time that is not set.
 */
#include "formats/iso9660/directory_record.h"

#include <algorithm>

namespace vorx::iso9660 {
namespace {

namespace record {
constexpr size_t kLength = 0;
constexpr size_t kAttributeBlocks = 1;
// Block and size take 8 bytes each, little-endian half first, so the size starts at 10 and the
// time at 18.
constexpr size_t kBlock = 2;
constexpr size_t kSize = 10;
constexpr size_t kTime = 18;
constexpr size_t kFlags = 25;
constexpr size_t kFileUnitSize = 26;
constexpr size_t kInterleaveGap = 27;
constexpr size_t kVolumeNumber = 28;
constexpr size_t kIdentifierLength = 32;
constexpr size_t kIdentifier = 33;
}  // namespace record

namespace path {
constexpr size_t kIdentifierLength = 0;
constexpr size_t kBlock = 2;
constexpr size_t kParent = 6;
constexpr size_t kIdentifier = 8;
}  // namespace path

namespace xa {
constexpr size_t kAttributes = 4;
constexpr size_t kSignature = 6;
constexpr size_t kFileNumber = 8;
constexpr std::string_view kSignatureText = "XA";
constexpr uint16_t kEveryoneReadsAndRuns = 0x0555;
}  // namespace xa

constexpr size_t RoundUpToEven(size_t size) { return size + size % 2; }

constexpr size_t kMostRecordBytes = UINT8_MAX;  // what the length field holds

}  // namespace

size_t DirectoryRecord::SizeUpToSystemUse(size_t identifier_size) {
  // The 33 bytes before the identifier are odd, so an identifier of even length needs a pad byte:
  // 1 byte gives 34, 2 bytes give 35, rounded up to 36.
  return RoundUpToEven(record::kIdentifier + identifier_size);
}

std::optional<DirectoryRecord> DirectoryRecord::Parse(ByteView bytes) {
  if (!bytes.Contains(0, bytes.U8(record::kLength))) return std::nullopt;
  // Cutting the view to the recorded length keeps the identifier and the system use field from
  // running into the next record.
  bytes = bytes.Sub(0, bytes.U8(record::kLength));
  const size_t identifier_size = bytes.U8(record::kIdentifierLength);
  if (identifier_size == 0 || !bytes.Contains(record::kIdentifier, identifier_size)) {
    return std::nullopt;
  }
  return DirectoryRecord{
      .block = bytes.Le32(record::kBlock),
      .size = bytes.Le32(record::kSize),
      .time = ReadShortTime(bytes.Sub(record::kTime)),
      .flags = bytes.U8(record::kFlags),
      .attribute_blocks = bytes.U8(record::kAttributeBlocks),
      .file_unit_size = bytes.U8(record::kFileUnitSize),
      .interleave_gap = bytes.U8(record::kInterleaveGap),
      .volume_number = bytes.Le16(record::kVolumeNumber),
      .identifier = bytes.Text(record::kIdentifier, identifier_size),
      .system_use = bytes.Sub(SizeUpToSystemUse(identifier_size)),
  };
}

size_t DirectoryRecord::RecordedSize() const {
  return RecordedSize(identifier.size(), system_use.size());
}

// A 1-byte identifier with 221 bytes of system use adds up to 34 + 222 = 256, which is cut to 255.
// Larger inputs give 255 too, so the result does not tell whether a record fits.
size_t DirectoryRecord::RecordedSize(size_t identifier_size, size_t system_use_size) {
  // A record that was read with the largest, odd, length keeps it: one more byte does not fit.
  return std::min(SizeUpToSystemUse(identifier_size) + RoundUpToEven(system_use_size),
                  kMostRecordBytes);
}

void DirectoryRecord::Write(uint8_t* out) const {
  ShortTimeWriter times;
  Write(out, times);
}

void DirectoryRecord::Write(uint8_t* out, ShortTimeWriter& times) const {
  out[record::kLength] = static_cast<uint8_t>(RecordedSize());
  out[record::kAttributeBlocks] = attribute_blocks;
  WriteBothEndian32(out + record::kBlock, block);
  WriteBothEndian32(out + record::kSize, size);
  if (time) times.Write(out + record::kTime, *time);
  out[record::kFlags] = flags;
  out[record::kFileUnitSize] = file_unit_size;
  out[record::kInterleaveGap] = interleave_gap;
  WriteBothEndian16(out + record::kVolumeNumber, volume_number);
  out[record::kIdentifierLength] = static_cast<uint8_t>(identifier.size());
  std::ranges::copy(identifier, out + record::kIdentifier);
  std::ranges::copy(system_use, out + SizeUpToSystemUse(identifier.size()));
}

void AppendPathTableRecord(std::vector<uint8_t>& table, ByteOrder order,
                           std::string_view identifier, uint32_t block, uint16_t parent_number) {
  const size_t start = table.size();
  table.resize(start + path::kIdentifier + RoundUpToEven(identifier.size()));
  // Taken after the resize, which may move the table's storage. The added bytes are zero, so
  // padding needs no write; a 3-byte identifier makes a record of 8 + 4 = 12 bytes.
  uint8_t* out = &table[start];
  out[path::kIdentifierLength] = static_cast<uint8_t>(identifier.size());
  if (order == ByteOrder::Little) {
    WriteLittleEndian32(out + path::kBlock, block);
    WriteLittleEndian16(out + path::kParent, parent_number);
  } else {
    WriteBigEndian32(out + path::kBlock, block);
    WriteBigEndian16(out + path::kParent, parent_number);
  }
  std::ranges::copy(identifier, out + path::kIdentifier);
}

std::string MakeXaField(XaKind kind, uint8_t file_number) {
  uint8_t field[kXaFieldSize] = {};
  // The kinds share no bit with the permissions: Form1 gives 0x0800 | 0x0555 = 0x0D55.
  WriteBigEndian16(field + xa::kAttributes,
                   static_cast<uint16_t>(kind) | xa::kEveryoneReadsAndRuns);
  std::ranges::copy(xa::kSignatureText, field + xa::kSignature);
  field[xa::kFileNumber] = file_number;
  // Built from a range because the field holds zero bytes, at which a C string would end.
  return {std::begin(field), std::end(field)};
}

bool StartsWithXaField(ByteView system_use) {
  return system_use.Contains(0, kXaFieldSize) &&
         system_use.Text(xa::kSignature, xa::kSignatureText.size()) == xa::kSignatureText;
}

}  // namespace vorx::iso9660
