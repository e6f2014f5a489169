/*
 * Translates capacity, format and speed answers, and FORMAT UNIT's parameter list, between
 * big-endian bytes and structs. The format answer and the parameter list share one eight-byte
 * descriptor, whose byte 4 holds the type above two low bits that mean something different in
 * each. The parsers of lists stop at the last whole descriptor within the stated length.
 */
#include "formats/mmc/capacities.h"

namespace vorx::mmc {
namespace {

constexpr size_t kCapacitySize = 8;
constexpr size_t kListLength = 3;
constexpr size_t kListHeader = 4;
constexpr size_t kDescriptorSize = 8;
constexpr size_t kBlocks = 0;
constexpr size_t kType = 4;
constexpr size_t kParameter = 5;

constexpr size_t kFormatListHeader = 4;
constexpr size_t kBufferSizeAt = 4, kBufferFreeAt = 8, kBufferAnswerSize = 12;
constexpr size_t kFormatListFlags = 1;
constexpr size_t kFormatListLength = 2;
constexpr uint8_t kImmediate = 0x02;

constexpr size_t kSpeedAt = 12;

// The type is the upper six bits of its byte: 0x99 gives type 0x26 and sub-type 1. Without
// `with_sub_type` the two low bits are dropped, since they are no sub-type in READ FORMAT
// CAPACITIES.
FormatDescriptor ReadDescriptor(ByteView descriptor, bool with_sub_type) {
  const uint8_t type = descriptor.U8(kType);
  return {.blocks = descriptor.Be32(kBlocks),
          .type = BitsOf(type, 7, 2),
          .sub_type = with_sub_type ? BitsOf(type, 1, 0) : uint8_t{0},
          .parameter = descriptor.Be24(kParameter)};
}

// `low_bits` is the medium's kind, a sub-type or 0, as the caller's list requires. The mask keeps
// it out of the type.
void WriteDescriptor(uint8_t* descriptor, const FormatDescriptor& from, uint8_t low_bits) {
  WriteBigEndian32(descriptor + kBlocks, from.blocks);
  descriptor[kType] = static_cast<uint8_t>(from.type << 2 | (low_bits & 0x03));
  WriteBigEndian24(descriptor + kParameter, from.parameter);
}

}  // namespace

std::optional<Capacity> Capacity::Parse(ByteView answer) {
  if (!answer.Contains(0, kCapacitySize)) return std::nullopt;
  return Capacity{answer.Be32(0), answer.Be32(4)};
}

Bytes Capacity::Write() const {
  Bytes answer(kCapacitySize);
  WriteBigEndian32(&answer[0], last_block);
  WriteBigEndian32(&answer[4], block_size);
  return answer;
}

std::optional<FormatCapacities> FormatCapacities::Parse(ByteView answer) {
  // The length is a single byte here, at offset 3, so WithinLength16() does not fit.
  const ByteView list = answer.Sub(kListHeader, answer.U8(kListLength));
  if (!list.Contains(0, kDescriptorSize)) return std::nullopt;
  // Only the first descriptor carries the kind. A recorded 0 passes through as a Kind without an
  // enumerator.
  FormatCapacities capacities{.current = ReadDescriptor(list, false),
                              .kind = Kind{BitsOf(list.U8(kType), 1, 0)}};
  for (size_t at = kDescriptorSize; list.Contains(at, kDescriptorSize); at += kDescriptorSize) {
    capacities.offers.push_back(ReadDescriptor(list.Sub(at), false));
  }
  return capacities;
}

Bytes FormatCapacities::Write() const {
  Bytes answer(kListHeader + kDescriptorSize * (1 + offers.size()));
  // Counts the descriptors without the header: with two offers, 24. One byte has room for 30
  // offers beside the current capacity.
  answer[kListLength] = static_cast<uint8_t>(answer.size() - kListHeader);
  WriteDescriptor(&answer[kListHeader], current, static_cast<uint8_t>(kind));
  for (size_t i = 0; i < offers.size(); ++i) {
    WriteDescriptor(&answer[kListHeader + kDescriptorSize * (i + 1)], offers[i], 0);
  }
  return answer;
}

std::optional<BufferCapacity> BufferCapacity::Parse(ByteView answer) {
  if (!answer.Contains(0, kBufferAnswerSize)) return std::nullopt;
  return BufferCapacity{answer.Be32(kBufferSizeAt), answer.Be32(kBufferFreeAt)};
}

Bytes BufferCapacity::Write() const {
  Bytes answer(kBufferAnswerSize);
  WriteBigEndian32(&answer[kBufferSizeAt], size);
  WriteBigEndian32(&answer[kBufferFreeAt], free);
  return WithLength16(std::move(answer));
}

Bytes WriteFormatList(const FormatDescriptor& descriptor, bool immediate) {
  Bytes list(kFormatListHeader + kDescriptorSize);
  list[kFormatListFlags] = immediate ? kImmediate : 0;
  // The low byte of a two-byte length; the high byte stays zero.
  list[kFormatListLength + 1] = kDescriptorSize;
  WriteDescriptor(&list[kFormatListHeader], descriptor, descriptor.sub_type);
  return list;
}

std::optional<FormatDescriptor> ParseFormatList(ByteView list, bool* immediate) {
  // Only a list of exactly one descriptor, 12 bytes in all, is accepted. On failure `*immediate`
  // keeps its old value.
  if (list.size() != kFormatListHeader + kDescriptorSize ||
      list.Be16(kFormatListLength) != kDescriptorSize)
    return std::nullopt;
  if (immediate) *immediate = list.U8(kFormatListFlags) & kImmediate;
  return ReadDescriptor(list.Sub(kFormatListHeader), true);
}

std::vector<uint32_t> ParseWriteSpeeds(ByteView answer) {
  answer = WithinLength32(answer);
  std::vector<uint32_t> speeds;
  // A length field of 36 makes 40 bytes, so descriptors are read at 8 and 24. A cut one at the end
  // is left out.
  for (size_t at = kPerformanceHeaderSize; answer.Contains(at, kWriteSpeedDescriptorSize);
       at += kWriteSpeedDescriptorSize) {
    speeds.push_back(answer.Be32(at + kSpeedAt));
  }
  return speeds;
}

Bytes WriteWriteSpeeds(const std::vector<WriteSpeedDescriptor>& descriptors) {
  constexpr size_t kEndBlockAt = 4, kReadSpeedAt = 8;
  Bytes answer(kPerformanceHeaderSize + kWriteSpeedDescriptorSize * descriptors.size());
  // The length does not count its own four bytes, so an empty list still says 4 for the rest of
  // the header.
  WriteBigEndian32(answer.data(), static_cast<uint32_t>(answer.size() - 4));
  for (size_t i = 0; i < descriptors.size(); ++i) {
    uint8_t* descriptor = &answer[kPerformanceHeaderSize + kWriteSpeedDescriptorSize * i];
    WriteBigEndian32(descriptor + kEndBlockAt, descriptors[i].end_block);
    WriteBigEndian32(descriptor + kReadSpeedAt, descriptors[i].read_speed);
    WriteBigEndian32(descriptor + kSpeedAt, descriptors[i].write_speed);
  }
  return answer;
}

}  // namespace vorx::mmc
