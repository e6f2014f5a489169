// Directory records (ECMA-119 9.1), path table records (9.4) and the CD-ROM XA field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/iso9660/fields.h"

namespace vorx::iso9660 {

inline constexpr std::string_view kSelfIdentifier{"\0", 1};
inline constexpr std::string_view kParentIdentifier{"\1", 1};
inline constexpr size_t kLargestRecord = 254;
// The largest size that the field holds and that another extent of the file can follow.
inline constexpr uint32_t kLargestExtent = UINT32_MAX / kSectorSize * kSectorSize;

// The views point into the bytes that the record was parsed from, or that it will be made of.
struct DirectoryRecord {
  static constexpr uint8_t kHidden = 0x01;
  static constexpr uint8_t kDirectory = 0x02;
  static constexpr uint8_t kAssociated = 0x04;
  static constexpr uint8_t kMoreExtents = 0x80;

  uint32_t block = 0;
  uint32_t size = 0;
  std::optional<CPortableTime> time;
  uint8_t flags = 0;
  uint8_t attribute_blocks = 0;  // of an extended attribute record in front of the data
  uint8_t file_unit_size = 0;
  uint8_t interleave_gap = 0;
  uint16_t volume_number = 1;
  std::string_view identifier;
  ByteView system_use;

  // The bytes that a record takes up to its system use field.
  static size_t SizeUpToSystemUse(size_t identifier_size);
  // The record at the start of `bytes`, whose first byte is its length. Nothing when it is damaged.
  static std::optional<DirectoryRecord> Parse(ByteView bytes);

  size_t RecordedSize() const;
  // That of a record with identifier and system use field of these sizes.
  static size_t RecordedSize(size_t identifier_size, size_t system_use_size);
  // `out` is RecordedSize() zeroed bytes.
  void Write(uint8_t* out) const;
  void Write(uint8_t* out, ShortTimeWriter& times) const;
};

enum class ByteOrder { Little, Big };

void AppendPathTableRecord(std::vector<uint8_t>& table, ByteOrder order,
                           std::string_view identifier, uint32_t block, uint16_t parent_number);

// What a CD-ROM XA disc puts at the start of every system use field.
inline constexpr size_t kXaFieldSize = 14;
enum class XaKind : uint16_t { Form1 = 0x0800, Form2 = 0x1000, Directory = 0x8800 };

std::string MakeXaField(XaKind kind, uint8_t file_number);
bool StartsWithXaField(ByteView system_use);

}  // namespace vorx::iso9660
