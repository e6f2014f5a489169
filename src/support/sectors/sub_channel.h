// The eight sub-channels P to W of a CD (ECMA-130 clause 22).
#pragma once

#include <cstdint>
#include <span>

#include "support/sectors/sector_codec.h"

namespace vorx {

constexpr size_t kSubChannelSize = 96;

// The check value of the Q channel: CRC-16 with the polynomial 0x1021, inverted.
uint16_t CalcSubChannelCRC(std::span<const uint8_t> bytes);

// A record of 16 bytes that is followed by their check value, most significant byte first.
void SetSubQCRC(std::span<uint8_t, 18> block);
bool CheckSubQCRC(std::span<const uint8_t, 18> block);

// From 12 bytes for each channel, P first, to the form on the disc, where each byte holds one bit
// of every channel and P is the most significant.
void ConvertPackedToRawSubChannel(std::span<uint8_t, kSubChannelSize> sub_channels);

// A silent audio sector with raw sub-channels that give its track, index and absolute time.
// `control` is the Q channel's four control bits.
void GenEmptyAudio96Sector(std::span<uint8_t, kRawSectorSize + kSubChannelSize> sector,
                           uint8_t track, uint8_t control, int32_t block, uint8_t index = 1);

}  // namespace vorx
