/*
 * Converts between CD frames, which are stereo pairs of 16-bit samples, and smaller PCM formats,
 * with one template instance per format. The repeat or group count, sample width and channel count
 * are fixed at compile time, and two constant tables map a format to its instance. To widen, a
 * caller looks up a row and runs its kernel itself; to narrow, ReduceCdAudio does the lookup, the
 * size calculation and the conversion. Nothing here keeps state between calls.
 */
#include "audiovideo/audio/sample_conversion.h"

#include <array>

#include "audiovideo/audio/audio_item.h"
#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr uint8_t kUnsignedZero = 0x80;
constexpr int kByteBits = 8;

// One sample of a source frame.
template <int kBytes>
int16_t SampleAt(const uint8_t* at) {
  if constexpr (kBytes == 1) {
    return WidenSample(*at);
  } else {
    return static_cast<int16_t>(ReadLittleEndian16(at));
  }
}

// Moves `at` past the sample it wrote, so the kernels never compute an output offset.
template <int kBytes>
void PutSample(uint8_t*& at, int32_t sample) {
  if constexpr (kBytes == 1) {
    *at++ = NarrowSample(static_cast<int16_t>(sample));
  } else {
    WriteLittleEndian16(at, static_cast<uint16_t>(sample));
    at += 2;
  }
}

// Each source frame of `kChannels` samples of `kBytes` becomes `kRepeat` CD frames.
template <int kRepeat, int kBytes, int kChannels>
void Replicate(const uint8_t* source, uint8_t* destination, uint32_t frames) {
  // The output outgrows the input in every instance but the 44100 Hz stereo 16-bit one, so the
  // buffers must not overlap. The destination needs 4 * kRepeat bytes for each source frame.
  for (uint32_t frame = 0; frame < frames; ++frame) {
    const int16_t left = SampleAt<kBytes>(source);
    const int16_t right = kChannels == 2 ? SampleAt<kBytes>(source + kBytes) : left;
    source += kBytes * kChannels;
    for (int copy = 0; copy < kRepeat; ++copy) {
      PutSample<2>(destination, left);
      PutSample<2>(destination, right);
    }
  }
}

// Each group of `kGroup` CD frames (a power of two) becomes one frame of `kChannels` samples of
// `kBytes`: the channels' means, and for one channel the mean of those.
template <int kGroup, int kBytes, int kChannels>
void Reduce(const uint8_t* source, uint32_t cd_frames, uint8_t* destination) {
  // The shift is the base-2 logarithm of the group size, so it divides a sum by 4, 2 or 1.
  constexpr int kShift = kGroup == 4 ? 2 : kGroup == 2 ? 1 : 0;
  for (uint32_t group = 0; group < cd_frames / kGroup; ++group) {
    // Four 16-bit samples can add up to more than 16 bits, hence the wider sums.
    int32_t left = 0;
    int32_t right = 0;
    for (int frame = 0; frame < kGroup; ++frame) {
      left += SampleAt<2>(source);
      right += SampleAt<2>(source + 2);
      source += kStereoFrameBytes;
    }
    // The shift rounds down, for negative sums too: 100 + 101 gives 100, and -1 + -2 gives -2.
    left >>= kShift;
    right >>= kShift;
    if constexpr (kChannels == 2) {
      PutSample<kBytes>(destination, left);
      PutSample<kBytes>(destination, right);
    } else {
      PutSample<kBytes>(destination, (left + right) >> 1);
    }
  }
}

// Block size alone is ambiguous: 2 bytes are one 16-bit sample or two 8-bit ones, so the key holds
// the channels as well. The factor follows from the kernel: at 11025 Hz, one 8-bit mono byte
// becomes 4 CD frames of 4 bytes, which is 16.
constexpr std::array kReplications{
    ReplicationRow{ReplicationKey(11025, 4, 2), Replicate<4, 2, 2>, 4},
    ReplicationRow{ReplicationKey(11025, 2, 2), Replicate<4, 1, 2>, 8},
    ReplicationRow{ReplicationKey(11025, 2, 1), Replicate<4, 2, 1>, 8},
    ReplicationRow{ReplicationKey(11025, 1, 1), Replicate<4, 1, 1>, 16},
    ReplicationRow{ReplicationKey(22050, 4, 2), Replicate<2, 2, 2>, 2},
    ReplicationRow{ReplicationKey(22050, 2, 2), Replicate<2, 1, 2>, 4},
    ReplicationRow{ReplicationKey(22050, 2, 1), Replicate<2, 2, 1>, 4},
    ReplicationRow{ReplicationKey(22050, 1, 1), Replicate<2, 1, 1>, 8},
    ReplicationRow{ReplicationKey(44100, 4, 2), Replicate<1, 2, 2>, 1},
    ReplicationRow{ReplicationKey(44100, 2, 2), Replicate<1, 1, 2>, 2},
    ReplicationRow{ReplicationKey(44100, 2, 1), Replicate<1, 2, 1>, 2},
    ReplicationRow{ReplicationKey(44100, 1, 1), Replicate<1, 1, 1>, 4},
};

constexpr std::array kReductions{
    ReductionRow{2, 11025, 16, Reduce<4, 2, 2>, 16}, ReductionRow{2, 11025, 8, Reduce<4, 1, 2>, 16},
    ReductionRow{1, 11025, 16, Reduce<4, 2, 1>, 16}, ReductionRow{1, 11025, 8, Reduce<4, 1, 1>, 16},
    ReductionRow{2, 22050, 16, Reduce<2, 2, 2>, 8},  ReductionRow{2, 22050, 8, Reduce<2, 1, 2>, 8},
    ReductionRow{1, 22050, 16, Reduce<2, 2, 1>, 8},  ReductionRow{1, 22050, 8, Reduce<2, 1, 1>, 8},
    ReductionRow{2, 44100, 16, Reduce<1, 2, 2>, 4},  ReductionRow{2, 44100, 8, Reduce<1, 1, 2>, 4},
    ReductionRow{1, 44100, 16, Reduce<1, 2, 1>, 4},  ReductionRow{1, 44100, 8, Reduce<1, 1, 1>, 4},
};

}  // namespace

// Flipping the top bit turns the unsigned scale into a signed one: 0x80 becomes 0, 0 becomes
// -32768 and 0xFF becomes 32512.
int16_t WidenSample(uint8_t sample) {
  return static_cast<int16_t>((sample ^ kUnsignedZero) << kByteBits);
}

// Drops the low byte, then moves the signed range -128 to 127 up to 0 to 255: -32768 gives 0, 0
// gives 128 and 32767 gives 255.
uint8_t NarrowSample(int16_t sample) {
  return static_cast<uint8_t>((sample >> kByteBits) + kUnsignedZero);
}

const ReplicationRow* FindReplication(int32_t rate, int32_t block_align, int32_t channels) {
  const uint32_t key = ReplicationKey(rate, block_align, channels);
  for (const ReplicationRow& row : kReplications) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

const ReductionRow* FindReduction(int32_t channels, int32_t rate, int32_t bits) {
  for (const ReductionRow& row : kReductions) {
    if (row.channels == channels && row.rate == rate && row.bits == bits) return &row;
  }
  return nullptr;
}

void ReduceCdAudio(const uint8_t* source, uint32_t cd_frames, int32_t channels, int32_t rate,
                   int32_t bits, uint8_t* destination, uint64_t* bytes, uint32_t* unit) {
  *bytes = 0;
  *unit = 0;
  const ReductionRow* const row = FindReduction(channels, rate, bits);
  if (!row) return;
  *unit = row->unit;
  // In 64 bits: the product passes 32 bits for a write of a quarter of a megabyte.
  *bytes =
      uint64_t(bits / kByteBits) * cd_frames * uint64_t(channels) * uint64_t(rate) / kCdSampleRate;
  // With either buffer null only the sizes are set, so a caller can ask first and allocate then.
  // For 588 CD frames as 22050 Hz stereo 16-bit audio that is 2 * 588 * 2 * 22050 / 44100 = 1176
  // bytes, with a unit of 8.
  if (source && destination) row->kernel(source, cd_frames, destination);
}

}  // namespace vorx
