// Where ISO 9660 and its extensions record block addresses, and the few fields around them that a
// walk over a volume needs: the byte offsets inside each structure. Both-byte-order fields hold the
// little-endian value first and the big-endian one 4 bytes after it (ECMA-119 7.3.3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorx::iso9660::fields {

inline constexpr size_t kBigEndianHalf = 4;  // of a both-byte-order 32-bit field

// A volume descriptor (ECMA-119 8.1, 8.4, 8.5).
namespace descriptor {
inline constexpr size_t kType = 0;
inline constexpr size_t kStandardId = 1;  // "CD001"
inline constexpr std::string_view kStandardIdText = "CD001";
inline constexpr size_t kVersion = 6;
inline constexpr uint8_t kBootRecordType = 0;
inline constexpr uint8_t kPrimaryType = 1;
inline constexpr uint8_t kSupplementaryType = 2;
inline constexpr uint8_t kTerminatorType = 255;
inline constexpr size_t kPathTableSize = 132;           // both byte orders
inline constexpr size_t kTypeLPathTable = 140;          // little-endian
inline constexpr size_t kOptionalTypeLPathTable = 144;  // little-endian
inline constexpr size_t kTypeMPathTable = 148;          // big-endian
inline constexpr size_t kOptionalTypeMPathTable = 152;  // big-endian
inline constexpr size_t kRootRecord = 156;
// An El Torito boot record (El Torito 2.0).
inline constexpr size_t kBootSystemId = 7;
inline constexpr size_t kBootSystemIdSize = 32;
inline constexpr std::string_view kElToritoId = "EL TORITO SPECIFICATION";
inline constexpr size_t kBootCatalogBlock = 71;  // little-endian
inline constexpr uint32_t kBootRecordBlock = 17;
}  // namespace descriptor

// A directory record (ECMA-119 9.1).
namespace record {
inline constexpr size_t kLength = 0;
inline constexpr size_t kExtent = 2;       // both byte orders
inline constexpr size_t kDataLength = 10;  // both byte orders
inline constexpr size_t kFlags = 25;
inline constexpr uint8_t kDirectoryFlag = 0x02;
inline constexpr size_t kIdentifierLength = 32;
inline constexpr size_t kIdentifier = 33;
inline constexpr size_t kFixedSize = 34;  // with the padding of an identifier of even length
}  // namespace record

// A path table record (ECMA-119 9.4).
namespace path_entry {
inline constexpr size_t kIdentifierLength = 0;
inline constexpr size_t kExtent = 2;  // in the table's byte order
inline constexpr size_t kFixedSize = 8;
}  // namespace path_entry

// A System Use entry (SUSP 4.1).
namespace susp {
inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kLength = 2;
inline constexpr size_t kVersion = 3;
inline constexpr uint8_t kVersionOne = 1;
// "CE" (SUSP 5.1): block, offset and length of the continuation area, each both byte orders.
inline constexpr size_t kContinuationBlock = 4;
inline constexpr size_t kContinuationOffset = 12;
inline constexpr size_t kContinuationLength = 20;
// "CL" and "PL" (Rock Ridge 4.1.5): the block of the child or parent, both byte orders.
inline constexpr size_t kLinkBlock = 4;
// "SP" (SUSP 5.3): its bytes, then the count of bytes skipped in every System Use field.
inline constexpr std::string_view kSpEntry = "SP\x07\x01\xBE\xEF";
inline constexpr size_t kSpSkip = 6;
}  // namespace susp

// An entry of an El Torito boot catalog (El Torito 2.1 to 2.4).
namespace boot_entry {
inline constexpr size_t kSize = 32;
inline constexpr size_t kIndicator = 0;
inline constexpr uint8_t kValidationHeader = 0x01;
inline constexpr size_t kKey55 = 30;
inline constexpr size_t kKeyAA = 31;
inline constexpr uint8_t kNotBootable = 0x00;
inline constexpr uint8_t kBootable = 0x88;
inline constexpr size_t kLoadBlock = 8;  // little-endian, of a boot entry
// Section headers: 0x90 when more headers follow, 0x91 for the last one (El Torito 2.4).
inline constexpr uint8_t kMoreHeaders = 0x90;
inline constexpr uint8_t kFinalHeader = 0x91;
inline constexpr size_t kSectionEntryCount = 2;  // little-endian 16 bits
}  // namespace boot_entry

}  // namespace vorx::iso9660::fields
