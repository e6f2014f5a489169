// The byte order of CD audio's 16-bit samples. MMC gives them least significant byte first; some
// drives give them the other way round, and no field of theirs tells.
#pragma once

#include <optional>
#include <span>

#include "foundation/bytes/byte_view.h"

namespace vorx::mmc {

// Music changes little from one sample to the next, so in the right order neighbouring samples lie
// closer together. Blocks of 2352 bytes, of 16-bit stereo samples. Nothing while they are silent,
// or when neither order is clearly the closer.
std::optional<bool> IsBigEndianAudio(ByteView blocks);

// Swaps the bytes of every 16-bit sample.
void SwapSampleBytes(std::span<uint8_t> samples);

}  // namespace vorx::mmc
