// A disc whose tracks hold nothing, for tests that ask only how many there are.
#pragma once

#include <cstdint>

#include "contracts/drive/track_info.h"

namespace vorx::test {

// `count` empty Mode 1 tracks, numbered from 1; no track numbers at all for none.
class EmptyTracks : public CTrackInfo {
 public:
  explicit EmptyTracks(int32_t count = 0) : count_(count) {}
  int32_t GetTrackCount() const override { return count_; }
  int32_t GetFirstTrackNumber() const override { return count_ > 0 ? 1 : 0; }
  int32_t GetLastTrackNumber() const override { return count_; }
  int32_t GetTrackNumber(int32_t index) const override { return index + 1; }
  int32_t GetTrackStart(int32_t) const override { return 0; }
  int32_t GetTrackLength(int32_t) const override { return 0; }
  void SetTrackLength(int32_t, int32_t) override {}
  TRACKMODE GetTrackMode(int32_t) const override { return TRM_DATA_MODE1; }
  uint8_t GetTrackControl(int32_t) const override { return 0; }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }

 private:
  int32_t count_;
};

}  // namespace vorx::test
