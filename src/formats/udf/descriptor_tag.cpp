#include "formats/udf/descriptor_tag.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vorx {
namespace {

constexpr size_t kIdentifierAt = 0;
constexpr size_t kVersionAt = 2;
constexpr size_t kChecksumAt = 4;
constexpr size_t kReservedAt = 5;
constexpr size_t kSerialNumberAt = 6;
constexpr size_t kCrcAt = 8;
constexpr size_t kCrcLengthAt = 10;
constexpr size_t kLocationAt = 12;

constexpr uint16_t kCrcPolynomial = 0x1021;
constexpr size_t kSliceBytes = 8;

// Row n holds each byte's CRC when n zero bytes follow it, so that one step takes eight bytes.
constexpr auto kCrcTables = [] {
  std::array<std::array<uint16_t, 256>, kSliceBytes> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    auto crc = static_cast<uint16_t>(byte << 8);
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) {
        crc = static_cast<uint16_t>(crc << 1 ^ (crc & 0x8000 ? kCrcPolynomial : 0));
      }
      table[byte] = crc;
    }
  }
  return tables;
}();

bool HasRightChecksum(ByteView tag) {
  return tag.Contains(0, kUdfTagSize) && tag.U8(kChecksumAt) == UdfTagChecksum(tag);
}

bool HasRightCrc(ByteView tag, ByteView body) {
  const uint16_t length = tag.Le16(kCrcLengthAt);
  if (length == 0) return true;
  return body.Contains(0, length) && UdfCrc(body.Sub(0, length)) == tag.Le16(kCrcAt);
}

void StoreCrc(uint8_t* tag, ByteView body) {
  WriteLittleEndian16(tag + kCrcAt, UdfCrc(body));
  WriteLittleEndian16(tag + kCrcLengthAt, static_cast<uint16_t>(body.size()));
}

}  // namespace

uint16_t UdfCrc(ByteView bytes) {
  const auto& t = kCrcTables;
  const uint8_t* at = bytes.data();
  size_t left = bytes.size();
  uint16_t crc = 0;
  for (; left >= kSliceBytes; left -= kSliceBytes, at += kSliceBytes) {
    crc = t[7][at[0] ^ crc >> 8] ^ t[6][at[1] ^ (crc & 0xFF)] ^ t[5][at[2]] ^ t[4][at[3]] ^
          t[3][at[4]] ^ t[2][at[5]] ^ t[1][at[6]] ^ t[0][at[7]];
  }
  for (; left > 0; --left, ++at) crc = static_cast<uint16_t>(crc << 8 ^ t[0][crc >> 8 ^ *at]);
  return crc;
}

uint8_t UdfTagChecksum(ByteView descriptor) {
  // The bytes that a short descriptor lacks count as zeros.
  std::array<uint8_t, kUdfTagSize> tag{};
  std::ranges::copy(descriptor.Sub(0, kUdfTagSize), tag.begin());
  tag[kChecksumAt] = 0;
  // Eight bytes a step, two of them in each 16-bit lane, which cannot overflow.
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
  constexpr uint64_t kLanesSummed = 0x0001000100010001;  // lane 3 gathers all four
  uint64_t lanes = 0;
  for (size_t at = 0; at < tag.size(); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, &tag[at], sizeof(word));
    lanes += (word & kEvenBytes) + (word >> 8 & kEvenBytes);
  }
  return static_cast<uint8_t>(lanes * kLanesSummed >> 48);
}

bool IsIntactUdfDescriptor(ByteView descriptor) {
  return HasRightChecksum(descriptor) && HasRightCrc(descriptor, descriptor.Sub(kUdfTagSize));
}

UdfTagFields ReadUdfTag(ByteView descriptor) {
  return {.identifier = descriptor.Le16(kIdentifierAt),
          .version = descriptor.Le16(kVersionAt),
          .serial_number = descriptor.Le16(kSerialNumberAt),
          .location = descriptor.Le32(kLocationAt)};
}

void WriteUdfTag(std::span<uint8_t> descriptor, const UdfTagFields& fields) {
  uint8_t* const tag = descriptor.data();
  WriteLittleEndian16(tag + kIdentifierAt, fields.identifier);
  WriteLittleEndian16(tag + kVersionAt, fields.version);
  tag[kReservedAt] = 0;
  WriteLittleEndian16(tag + kSerialNumberAt, fields.serial_number);
  WriteLittleEndian32(tag + kLocationAt, fields.location);
  StoreCrc(tag, descriptor.subspan(kUdfTagSize));
  tag[kChecksumAt] = UdfTagChecksum(descriptor);
}

CUDF_DescriptorTag::CUDF_DescriptorTag(ByteView bytes) {
  std::ranges::copy(bytes.Sub(0, tag_.size()), tag_.begin());
}

bool CUDF_DescriptorTag::IsValid() const { return HasRightChecksum(tag_); }

uint8_t CUDF_DescriptorTag::Finalize() { return tag_[kChecksumAt] = UdfTagChecksum(tag_); }

uint8_t* CUDF_DescriptorTag::WriteTo(uint8_t* destination) const {
  return std::ranges::copy(tag_, destination).out;
}

std::vector<uint8_t> CUDF_DescriptorTag::Serialize() const {
  std::vector<uint8_t> bytes(GetSize());
  WriteTo(bytes.data());
  return bytes;
}

std::vector<uint8_t> CUDF_DescriptorTag::FinalizeAndSerialize() {
  Finalize();
  return Serialize();
}

CUDF_AnchorVolumeDescriptor::CUDF_AnchorVolumeDescriptor(ByteView sector)
    : CUDF_DescriptorTag(sector) {
  std::ranges::copy(sector.Sub(kUdfTagSize, body_.size()), body_.begin());
}

bool CUDF_AnchorVolumeDescriptor::IsValid() const {
  return CUDF_DescriptorTag::IsValid() && GetFields().identifier == kUdfAnchorIdentifier &&
         HasRightCrc(tag_, body_);
}

uint8_t CUDF_AnchorVolumeDescriptor::Finalize() {
  StoreCrc(tag_.data(), body_);
  return CUDF_DescriptorTag::Finalize();
}

uint8_t* CUDF_AnchorVolumeDescriptor::WriteTo(uint8_t* destination) const {
  return std::ranges::copy(body_, CUDF_DescriptorTag::WriteTo(destination)).out;
}

}  // namespace vorx
