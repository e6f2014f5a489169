#include "audiovideo/audio/cross_fade_filter.h"

#include <algorithm>
#include <limits>

#include "audiovideo/audio/audio_chain.h"
#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr int64_t kUnity = 32768;  // the full weight, 1 << kWeightBits
constexpr int kWeightBits = 15;
constexpr uint32_t kSampleBytes = 2;

int16_t SampleAt(const uint8_t* bytes) { return static_cast<int16_t>(ReadLittleEndian16(bytes)); }

}  // namespace

int16_t CCrossFadeFilter::Mix(int16_t tail, int16_t track, uint32_t index, uint32_t half) {
  // 64 bits: index × 32768 passes 32 bits for fades longer than about 0.74 s.
  const int32_t weight = static_cast<int32_t>(int64_t{index} * kUnity / half);
  const int32_t mixed = ((tail * (static_cast<int32_t>(kUnity) - weight)) >> kWeightBits) +
                        ((track * weight) >> kWeightBits);
  return static_cast<int16_t>(std::clamp<int32_t>(mixed, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

bool CCrossFadeFilter::Process(int32_t /*sample_rate*/, int32_t /*channels*/,
                               int32_t /*bits_per_sample*/) {
  std::vector<uint8_t> tail = TakeTail(track_);
  const uint32_t fade = std::min<uint64_t>(fade_bytes_, tail.size());
  const uint32_t half = fade / kSampleBytes;
  std::vector<uint8_t> work(kChainPieceBytes);
  uint32_t index = 0;
  for (uint32_t remaining = fade; remaining > 0;) {
    const int32_t got = ReadSource(work.data(), std::min(remaining, kChainPieceBytes));
    if (got < 0) return false;
    if (got == 0) return true;
    for (uint32_t at = 0; at + kSampleBytes <= static_cast<uint32_t>(got); at += kSampleBytes) {
      const int16_t mixed =
          Mix(SampleAt(&tail[index * kSampleBytes]), SampleAt(&work[at]), index, half);
      WriteLittleEndian16(&work[at], static_cast<uint16_t>(mixed));
      ++index;
    }
    if (!WriteSink(work.data(), static_cast<uint32_t>(got))) return true;
    remaining -= static_cast<uint32_t>(got);
  }
  tail = {};
  return PassThrough(work);
}

bool CCrossFadeFilter::PassThrough(std::vector<uint8_t>& work) {
  for (;;) {
    const int32_t got = ReadSource(work.data(), kChainPieceBytes);
    if (got < 0) return false;
    if (got == 0 || !WriteSink(work.data(), static_cast<uint32_t>(got))) return true;
  }
}

}  // namespace vorx
