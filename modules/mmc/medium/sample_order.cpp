#include "modules/mmc/medium/sample_order.h"

#include <cstdlib>
#include <utility>

namespace vorx::mmc {
namespace {

constexpr size_t kSampleSize = 2;
constexpr size_t kFrameSize = 2 * kSampleSize;  // left and right
// How much closer the neighbours must lie in one order than in the other.
constexpr uint64_t kClearMargin = 4;

int16_t Sample(ByteView bytes, size_t at, bool big_endian) {
  return static_cast<int16_t>(big_endian ? bytes.Be16(at) : bytes.Le16(at));
}

// The sum of the distances between neighbouring samples of each channel.
uint64_t Roughness(ByteView bytes, bool big_endian) {
  uint64_t sum = 0;
  for (size_t at = kFrameSize; at + kSampleSize <= bytes.size(); at += kSampleSize) {
    sum += std::abs(Sample(bytes, at, big_endian) - Sample(bytes, at - kFrameSize, big_endian));
  }
  return sum;
}

}  // namespace

std::optional<bool> IsBigEndianAudio(ByteView blocks) {
  const uint64_t as_little = Roughness(blocks, false);
  const uint64_t as_big = Roughness(blocks, true);
  if (as_big * kClearMargin < as_little) return true;
  if (as_little * kClearMargin < as_big) return false;
  return std::nullopt;
}

void SwapSampleBytes(std::span<uint8_t> samples) {
  for (size_t at = 0; at + kSampleSize <= samples.size(); at += kSampleSize) {
    std::swap(samples[at], samples[at + 1]);
  }
}

}  // namespace vorx::mmc
