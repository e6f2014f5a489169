#include "audiovideo/audio/cross_fade_filter.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "audiovideo/audio/audio_chain.h"
#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr int64_t kUnity = 32768;  // the full weight, 1 << kWeightBits
constexpr int kWeightBits = 15;
constexpr uint32_t kSampleBytes = 2;

int16_t SampleAt(const uint8_t* bytes) { return static_cast<int16_t>(ReadLittleEndian16(bytes)); }

int16_t MixWeighted(int16_t tail, int16_t track, int32_t weight) {
  const int32_t mixed = ((tail * (static_cast<int32_t>(kUnity) - weight)) >> kWeightBits) +
                        ((track * weight) >> kWeightBits);
  return static_cast<int16_t>(std::clamp<int32_t>(mixed, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace

int16_t CCrossFadeFilter::Mix(int16_t tail, int16_t track, uint32_t index, uint32_t half) {
  // 64 bits: index × 32768 passes 32 bits for fades longer than about 0.74 s.
  return MixWeighted(tail, track, static_cast<int32_t>(int64_t{index} * kUnity / half));
}

// The weight of each value is that of Mix(), ⌊index × 32768 / half⌋, carried from one value to
// the next as a quotient and a remainder instead of a division of 64 bits for each.
void CCrossFadeFilter::MixBlock(const uint8_t* tail, uint8_t* track, uint32_t count, uint32_t index,
                                uint32_t half) {
  if (count == 0) return;
  const uint64_t scaled = uint64_t{index} * kUnity;
  auto weight = static_cast<int32_t>(scaled / half);
  auto rest = static_cast<uint32_t>(scaled % half);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = size_t{i} * kSampleBytes;
    const int16_t mixed = MixWeighted(SampleAt(tail + at), SampleAt(track + at), weight);
    WriteLittleEndian16(track + at, static_cast<uint16_t>(mixed));
    rest += static_cast<uint32_t>(kUnity);
    if (rest >= half) {
      weight += static_cast<int32_t>(rest / half);
      rest %= half;
    }
  }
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
    // An odd last byte passes unmixed.
    const uint32_t values = static_cast<uint32_t>(got) / kSampleBytes;
    MixBlock(&tail[size_t{index} * kSampleBytes], work.data(), values, index, half);
    index += values;
    if (!WriteSink(work.data(), static_cast<uint32_t>(got))) return true;
    remaining -= static_cast<uint32_t>(got);
  }
  // The rest of the track passes as it is.
  LeaveTheRestAsItIs();
  return true;
}

}  // namespace vorx
