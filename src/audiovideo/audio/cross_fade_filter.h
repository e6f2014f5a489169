// Fades a track in over the end of the track before it.
#pragma once

#include "audiovideo/audio/audio_filter.h"

namespace vorx {

class CTransferItem;

// The characters XFAD, from the most significant byte down.
inline constexpr uint32_t kCrossFadeFilterId = 0x58464144;

// Mixes the tail that the previous track left (see audio_chain.h) with the start of this one: the
// k-th of n 16-bit values weighs the tail by 1 − k/n and the new track by k/n, in steps of 1/32768.
// The item adds it for the transfer of a track with a cross-fade and removes it afterwards.
class CCrossFadeFilter final : public CAbstractAudioFilter {
 public:
  explicit CCrossFadeFilter(uint32_t fade_bytes, const CTransferItem& track)
      : fade_bytes_(fade_bytes), track_(track) {}

  bool IsUsable() const override { return true; }
  std::unique_ptr<CAbstractAudioFilter> Clone() const override { return nullptr; }
  uint32_t GetId() const override { return kCrossFadeFilterId; }
  std::u16string_view GetName() const override { return {}; }
  bool IsActive() const override { return false; }

  // The mix of one tail value with the track's value `index` of `half` mixed values.
  static int16_t Mix(int16_t tail, int16_t track, uint32_t index, uint32_t half);
  // Mix() of `count` values of the track, in place, with as many of the tail, from value `index`
  // on; index + count is at most half.
  static void MixBlock(const uint8_t* tail, uint8_t* track, uint32_t count, uint32_t index,
                       uint32_t half);

 protected:
  bool Process(int32_t sample_rate, int32_t channels, int32_t bits_per_sample) override;

 private:
  const uint32_t fade_bytes_;
  const CTransferItem& track_;
};

}  // namespace vorx
