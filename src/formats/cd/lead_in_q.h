// The Q channel of the lead-in in mode 1 (ECMA-130 22.3.4.1): the session's table of contents, one
// item in each block, with the running time of the lead-in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx::cd {

struct LeadInQ {
  static constexpr size_t kSize = 12;  // as SubChannelQ
  // The items that are no track's start. Tracks are points 1 to 99.
  enum Point : uint8_t { kFirstTrack = 0xA0, kLastTrack = 0xA1, kLeadOut = 0xA2 };
  // The disc types that kFirstTrack gives in its second.
  enum DiscType : uint8_t { kCdDaOrCdRom = 0x00, kCdI = 0x10, kCdRomXa = 0x20 };

  uint8_t control = 0;  // four bits: of the track, or of the first or last track
  uint8_t point = kFirstTrack;
  uint32_t frames = 0;  // since the start of the lead-in
  // In BCD: where the track or the lead-out starts; for kFirstTrack the first track's number, the
  // disc type and 0; for kLastTrack the last track's number and two zeros.
  std::array<uint8_t, 3> point_time{};

  // Nothing unless the channel is in mode 1 with track number 0, the point is a track or one of
  // Point, its times are in BCD and its check value is right.
  static std::optional<LeadInQ> Parse(ByteView q);
  std::array<uint8_t, kSize> Write() const;
};

}  // namespace vorx::cd
