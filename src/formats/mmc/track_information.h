// READ TRACK INFORMATION's answer (MMC-6 6.27.3).
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct TrackInformation {
  uint16_t number = 0;
  uint16_t session = 0;
  uint8_t layer_jump = 0;  // the recording state of a layer jump, two bits
  bool damaged = false;
  bool copy = false;
  uint8_t control = 0;  // the track mode: the Q sub-channel's nibble on a CD
  bool reserved = false;
  bool blank = false;
  bool incremental = false;
  bool fixed_packets = false;
  uint8_t data_mode = 0;  // 1 or 2 on a CD; 0xF when it is not known yet
  bool next_writable_valid = false;
  bool last_recorded_valid = false;
  uint32_t start = 0;  // blocks, as all that follow
  uint32_t next_writable = 0;
  uint32_t free_blocks = 0;
  uint32_t packet_size = 0;
  uint32_t size = 0;
  uint32_t last_recorded = 0;

  // Nothing for an answer that ends before the track's size.
  static std::optional<TrackInformation> Parse(ByteView answer);
  Bytes Write() const;
};

// The number that READ TRACK INFORMATION answers where no track is open from the one asked for.
inline constexpr uint16_t kNoOpenTrack = 0xFFFF;

// The number by which READ TRACK INFORMATION and CLOSE TRACK/SESSION address the invisible track
// of a CD or the open track of a DVD.
inline constexpr uint8_t kInvisibleTrack = 0xFF;

// The bit of a Q sub-channel's control nibble that marks data.
inline constexpr uint8_t kDataControl = 0x04;

}  // namespace vorx::mmc
