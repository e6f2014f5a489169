// The eight sub-channels P to W of a CD (ECMA-130 clause 22).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/cd/sector_codec.h"

namespace vorx::cd {

constexpr size_t kSubChannelSize = 96;

// The check value of the Q channel: CRC-16 with the polynomial 0x1021, inverted.
uint16_t CalcSubChannelCRC(std::span<const uint8_t> bytes);

// A record of 16 bytes that is followed by their check value, most significant byte first.
void SetSubQCRC(std::span<uint8_t, 18> block);
bool CheckSubQCRC(std::span<const uint8_t, 18> block);

// The Q channel of one block in mode 1, which gives its position (22.3.3), with its check value.
struct SubChannelQ {
  static constexpr size_t kSize = 12;
  static constexpr uint8_t kLeadOutTrack = 0xAA;  // recorded as it is, not in BCD

  uint8_t control = 0;  // four bits
  uint8_t track = 0;
  uint8_t index = 1;
  uint32_t track_frames = 0;  // from the start of the track's index 1, or to it in a pause
  int32_t block = 0;          // by the absolute time

  // Nothing unless the channel is in mode 1, its numbers and times are in BCD and its check value
  // is right.
  static std::optional<SubChannelQ> Parse(ByteView q);
  std::array<uint8_t, kSize> Write() const;
};

// From 12 bytes for each channel, P first, to the form on the disc, where each byte holds one bit
// of every channel and P is the most significant.
void ConvertPackedToRawSubChannel(std::span<uint8_t, kSubChannelSize> sub_channels);

// A silent audio sector with raw sub-channels that give its track, index and absolute time.
// `control` is the Q channel's four control bits.
void GenEmptyAudio96Sector(std::span<uint8_t, kRawSectorSize + kSubChannelSize> sector,
                           uint8_t track, uint8_t control, int32_t block, uint8_t index = 1);

}  // namespace vorx::cd
