/*
 * Builds and checks CD sub-channel data. GenEmptyAudio96Sector() writes P and Q in packed form, 12
 * bytes per channel, seals Q with its CRC and then interleaves all channels in place. The same CRC
 * helpers serve the 18-byte records of SetSubQCRC() and CheckSubQCRC().
 */
#include "support/sectors/sub_channel.h"

#include <algorithm>

#include "support/sectors/cd_address.h"

namespace vorx {
namespace {

constexpr size_t kChannelCount = 8;
constexpr size_t kChannelSize = kSubChannelSize / kChannelCount;
constexpr size_t kCrcSize = 2;

// The Q channel in mode 1.
constexpr uint8_t kQModePosition = 1;
// Control bits in the upper half, mode in the lower.
constexpr size_t kQControlAndMode = 0;
constexpr size_t kQTrack = 1;
constexpr size_t kQIndex = 2;
constexpr size_t kQAbsoluteTime = 7;

// Entry n is the CRC register after the byte n is shifted through it from zero, computed at
// compile time; entry 1 is 0x1021.
constexpr auto kCrcTable = [] {
  constexpr uint16_t kPolynomial = 0x1021;
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    uint16_t crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x8000 ? kPolynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

// What belongs in the last two bytes of `record`.
std::array<uint8_t, kCrcSize> TrailingCrc(std::span<const uint8_t> record) {
  const uint16_t crc = CalcSubChannelCRC(record.first(record.size() - kCrcSize));
  return {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
}

void WriteTrailingCrc(std::span<uint8_t> record) {
  std::ranges::copy(TrailingCrc(record), record.end() - kCrcSize);
}

}  // namespace

uint16_t CalcSubChannelCRC(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  // Shifts bind tighter than ^, so the index is the register's upper byte combined with the input
  // byte and stays below 256.
  for (const uint8_t byte : bytes) crc = crc << 8 ^ kCrcTable[crc >> 8 ^ byte];
  // The inversion makes the value for empty input 0xFFFF, not 0.
  return ~crc;
}

void SetSubQCRC(std::span<uint8_t, 18> block) { WriteTrailingCrc(block); }

bool CheckSubQCRC(std::span<const uint8_t, 18> block) {
  return std::ranges::equal(block.last<kCrcSize>(), TrailingCrc(block));
}

void ConvertPackedToRawSubChannel(std::span<uint8_t, kSubChannelSize> sub_channels) {
  // A separate buffer is needed because each output byte draws on all eight channels, so writing
  // in place would destroy input not yet read.
  std::array<uint8_t, kSubChannelSize> raw{};
  for (size_t channel = 0; channel < kChannelCount; ++channel) {
    const auto packed = sub_channels.subspan(channel * kChannelSize, kChannelSize);
    for (size_t bit = 0; bit < raw.size(); ++bit) {
      // If Q's first packed byte is 0x41, its bits 1 and 7 are set, so raw[1] and raw[7] each gain
      // 0x40.
      if (packed[bit / 8] & 0x80 >> bit % 8) raw[bit] |= 0x80 >> channel;
    }
  }
  std::ranges::copy(raw, sub_channels.begin());
}

void GenEmptyAudio96Sector(std::span<uint8_t, kRawSectorSize + kSubChannelSize> sector,
                           uint8_t track, uint8_t control, int32_t block, uint8_t index) {
  std::ranges::fill(sector, 0);
  const auto packed = sector.last<kSubChannelSize>();
  const auto p = packed.first<kChannelSize>();
  const auto q = packed.subspan<kChannelSize, kChannelSize>();
  if (index == 0) std::ranges::fill(p, 0xFF);  // P marks a pause
  q[kQControlAndMode] = control << 4 | kQModePosition;
  q[kQTrack] = ToBcd(track);
  q[kQIndex] = ToBcd(index);
  // Fills bytes 7 to 9 of Q; block 4500 gives 01 02 00.
  std::ranges::copy(BlockToBcdTime(block), &q[kQAbsoluteTime]);
  // Must follow every change to Q, as it covers the first 10 of its 12 bytes.
  WriteTrailingCrc(q);
  // Must come last: afterwards `p` and `q` no longer span single channels.
  ConvertPackedToRawSubChannel(packed);
}

}  // namespace vorx
