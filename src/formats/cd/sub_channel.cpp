/*
 * Encodes and decodes the position record of the Q channel and lays out the sub-channel bytes of a
 * block. A record is put together as 12 packed bytes, with the check value last because it covers
 * the ten before it. Parsing tests the whole record before it converts a field, while writing
 * takes its fields without a test. For a silent sector the packed channels are filled first and
 * then interleaved in place, after which they can no longer be addressed one by one.
 */
#include "formats/cd/sub_channel.h"

#include <algorithm>

#include "formats/cd/address.h"

namespace vorx::cd {
namespace {

constexpr size_t kChannelCount = 8;
constexpr size_t kChannelSize = kSubChannelSize / kChannelCount;
constexpr size_t kCrcSize = 2;

// The Q channel in mode 1.
namespace q {
constexpr uint8_t kModePosition = 1;
constexpr uint8_t kModeMask = 0x0F;
constexpr size_t kControlAndMode = 0, kTrack = 1, kIndex = 2, kTrackTime = 3, kZero = 6,
                 kAbsoluteTime = 7;
constexpr int kControlShift = 4;
constexpr uint32_t kFramesPerMinute = 60 * kFramesPerSecond;
// The last time that two BCD digits of minutes can give, 99:59:74, which is 449,999 at 75 frames a
// second.
constexpr uint32_t kLargestFrames = 100 * kFramesPerMinute - 1;
}  // namespace q

// The byte enters at the top of the register. 0x01 reaches the top bit after seven shifts and the
// eighth leaves the polynomial, so entry 1 is 0x1021.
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
  // The two trailing bytes stay out of the sum, so an old check value there does no harm. The
  // record must have at least those two.
  const uint16_t crc = CalcSubChannelCRC(record.first(record.size() - kCrcSize));
  return {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
}

void WriteTrailingCrc(std::span<uint8_t> record) {
  std::ranges::copy(TrailingCrc(record), record.end() - kCrcSize);
}

std::array<uint8_t, 3> TimeAt(ByteView q, size_t at) {
  return {q.U8(at), q.U8(at + 1), q.U8(at + 2)};
}

// Expects a time in BCD: 02:03:04 gives 2 * 4500 + 3 * 75 + 4 = 9229.
uint32_t FramesOf(const std::array<uint8_t, 3>& time) {
  return FromBcd(time[0]) * q::kFramesPerMinute + FromBcd(time[1]) * kFramesPerSecond +
         FromBcd(time[2]);
}

std::array<uint8_t, 3> TimeOf(uint32_t frames) {
  // A longer time would need a third digit of minutes, so it is held at the largest and reads back
  // as that.
  frames = std::min(frames, q::kLargestFrames);
  return {ToBcd(static_cast<int>(frames / q::kFramesPerMinute)),
          ToBcd(static_cast<int>(frames / kFramesPerSecond % 60)),
          ToBcd(static_cast<int>(frames % kFramesPerSecond))};
}

}  // namespace

uint16_t CalcSubChannelCRC(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) crc = crc << 8 ^ kCrcTable[crc >> 8 ^ byte];
  // The inversion gives a run of zeros the check value 0xFFFF, so a record of nothing but zeros
  // does not pass.
  return ~crc;
}

void SetSubQCRC(std::span<uint8_t, 18> block) { WriteTrailingCrc(block); }

bool CheckSubQCRC(std::span<const uint8_t, 18> block) {
  return std::ranges::equal(block.last<kCrcSize>(), TrailingCrc(block));
}

std::optional<SubChannelQ> SubChannelQ::Parse(ByteView bytes) {
  if (!bytes.Contains(0, kSize)) return std::nullopt;
  const std::span<const uint8_t> record(bytes.data(), kSize);
  const uint8_t track = bytes.U8(q::kTrack);
  const auto track_time = TimeAt(bytes, q::kTrackTime);
  const auto absolute_time = TimeAt(bytes, q::kAbsoluteTime);
  // The lead-out's 0xAA is not BCD and needs its own way past the test. The byte at kZero is not
  // looked at.
  if ((bytes.U8(q::kControlAndMode) & q::kModeMask) != q::kModePosition ||
      !std::ranges::equal(record.last<kCrcSize>(), TrailingCrc(record)) ||
      (track != kLeadOutTrack && !IsBcd(track)) || !IsBcd(bytes.U8(q::kIndex)) ||
      !IsTime(track_time) || !IsTime(absolute_time)) {
    return std::nullopt;
  }
  return SubChannelQ{
      .control = static_cast<uint8_t>(bytes.U8(q::kControlAndMode) >> q::kControlShift),
      .track = track == kLeadOutTrack ? track : static_cast<uint8_t>(FromBcd(track)),
      .index = static_cast<uint8_t>(FromBcd(bytes.U8(q::kIndex))),
      .track_frames = FramesOf(track_time),
      .block = BcdTimeToBlock(absolute_time)};
}

std::array<uint8_t, SubChannelQ::kSize> SubChannelQ::Write() const {
  std::array<uint8_t, kSize> bytes{};
  // Control 4 gives 0x41. Bits of control above the fourth fall away in the cast.
  bytes[q::kControlAndMode] = static_cast<uint8_t>(control << q::kControlShift | q::kModePosition);
  bytes[q::kTrack] = track == kLeadOutTrack ? track : ToBcd(track);
  bytes[q::kIndex] = ToBcd(index);
  std::ranges::copy(TimeOf(track_frames), &bytes[q::kTrackTime]);
  bytes[q::kZero] = 0;
  std::ranges::copy(BlockToBcdTime(block), &bytes[q::kAbsoluteTime]);
  WriteTrailingCrc(bytes);
  return bytes;
}

// Bit n of a channel, counted from the top bit of its first byte, goes to byte n of the result.
// Bit 3 of Q, mask 0x10 in its byte 0, becomes 0x40 in byte 3. The result grows in a buffer of its
// own because input and output are the same 96 bytes.
void ConvertPackedToRawSubChannel(std::span<uint8_t, kSubChannelSize> sub_channels) {
  std::array<uint8_t, kSubChannelSize> raw{};
  for (size_t channel = 0; channel < kChannelCount; ++channel) {
    const auto packed = sub_channels.subspan(channel * kChannelSize, kChannelSize);
    for (size_t bit = 0; bit < raw.size(); ++bit) {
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
  // track_frames keeps its 0, so the time within the track is written as zero.
  const SubChannelQ position{.control = control, .track = track, .index = index, .block = block};
  std::ranges::copy(position.Write(), q.begin());
  ConvertPackedToRawSubChannel(packed);
}

}  // namespace vorx::cd
