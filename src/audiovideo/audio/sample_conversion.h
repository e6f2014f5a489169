// Fixed conversions between CD audio and the simple PCM formats of WAV files: 11025, 22050 or
// 44100 Hz, 8 or 16 bits, 1 or 2 channels. Rates change by repeating or averaging samples; there
// is no interpolation and no filter. 16-bit samples are signed, 8-bit ones unsigned around 128.
#pragma once

#include <cstdint>

namespace vorx {

// Widens one source frame into CD frames: (source, destination, source frame count).
using ReplicationKernel = void (*)(const uint8_t*, uint8_t*, uint32_t);

struct ReplicationRow {
  uint32_t key;  // ReplicationKey()
  ReplicationKernel kernel;
  uint32_t size_factor;  // CD bytes per source byte
};

constexpr uint32_t ReplicationKey(int32_t rate, int32_t block_align, int32_t channels) {
  return static_cast<uint32_t>(rate) << 16 | static_cast<uint32_t>(block_align) << 8 |
         static_cast<uint32_t>(channels);
}
// Null for a format that has no kernel.
const ReplicationRow* FindReplication(int32_t rate, int32_t block_align, int32_t channels);

// Narrows CD frames: (CD source, CD frame count, destination). Frames after the last whole group
// of one output frame are ignored.
using ReductionKernel = void (*)(const uint8_t*, uint32_t, uint8_t*);

struct ReductionRow {
  int32_t channels;
  int32_t rate;
  int32_t bits;
  ReductionKernel kernel;
  uint32_t unit;  // CD bytes per output frame
};

const ReductionRow* FindReduction(int32_t channels, int32_t rate, int32_t bits);

// The bytes that `cd_frames` CD frames become in the format, and the CD bytes of one output frame;
// both 0 for a format without a kernel. With both buffers it converts, too.
void ReduceCdAudio(const uint8_t* source, uint32_t cd_frames, int32_t channels, int32_t rate,
                   int32_t bits, uint8_t* destination, uint64_t* bytes, uint32_t* unit);

int16_t WidenSample(uint8_t sample);
uint8_t NarrowSample(int16_t sample);

}  // namespace vorx
