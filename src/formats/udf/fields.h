// The field types that the descriptors are made of. A writer gets zeroed room of the field's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/udf/descriptors.h"
#include "foundation/bytes/byte_view.h"
#include "foundation/time/portable_time.h"

namespace vorx::udf {

// Whether `descriptor` is intact and of the given kind, and says that it lies at `location`.
bool IsDescriptor(ByteView descriptor, TagId id, uint32_t location);

// OSTA compressed Unicode (UDF 2.1.1): one byte a character where all allow it, else two.
std::string EncodeText(std::u16string_view text);
// The same, appended to `out`.
void AppendText(std::string* out, std::u16string_view text);
// The size of EncodeText(text).
size_t EncodedSize(std::u16string_view text);
// The same as EncodeText(DecodeBigEndianText(bytes)), appended to `out`.
void AppendBigEndianText(std::string* out, ByteView bytes);
// Nothing for an unknown compression.
std::optional<std::u16string> DecodeText(ByteView bytes);
std::u16string DecodeBigEndianText(ByteView bytes);

// A text in a field whose last byte is its length (1/7.2.12). A longer text is cut.
void WriteFixedText(uint8_t* field, size_t size, std::u16string_view text);
std::u16string ReadFixedText(ByteView field);

// Names OSTA compressed Unicode as the character set (UDF 2.1.2).
void WriteCharacterSet(uint8_t* field);

// 1/7.4. The suffix of most entities starts with a revision.
void WriteEntity(uint8_t* field, std::string_view identifier, Revision revision = {});
bool IsEntity(ByteView field, std::string_view identifier);
std::string_view ReadEntity(ByteView field);

// 1/7.3. Times are written in UTC, to the microsecond; one that names no zone is read as local
// time.
inline constexpr size_t kTimestampSize = 12;
void WriteTimestamp(uint8_t* field, CPortableTime time);
std::optional<CPortableTime> ReadTimestamp(ByteView field);

// A run of sectors outside the partitions (3/7.1).
struct SectorRun {
  uint32_t sector = 0;
  uint32_t bytes = 0;
};
inline constexpr size_t kSectorRunSize = 8;
void WriteSectorRun(uint8_t* field, SectorRun run);
SectorRun ReadSectorRun(ByteView field);

// A logical block (4/7.1). `partition` is an index into the partition maps.
struct Address {
  uint16_t partition = 0;
  uint32_t block = 0;

  uint64_t Key() const { return uint64_t{partition} << 32 | block; }
};

// An allocation descriptor (4/14.14).
struct Allocation {
  static constexpr uint32_t kMaxBytes = (1u << 30) - 1;

  Address start;
  uint32_t bytes = 0;
  ExtentType type = ExtentType::Recorded;
};
size_t AllocationSize(AllocationForm form);
// `form` is Short or Long.
void WriteAllocation(uint8_t* field, AllocationForm form, const Allocation& allocation);
// A short descriptor lies in `own_partition`, that of the descriptor which holds it.
Allocation ReadAllocation(ByteView field, AllocationForm form, uint16_t own_partition = 0);

}  // namespace vorx::udf
