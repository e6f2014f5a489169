// The navigation pack that begins each VOBU of a DVD-Video VOB file: its PCI and DSI packets, as
// far as cells, times and the VOBU search pointers go.
#pragma once

#include <cstdint>

#include "formats/dvd/ifo_tables.h"

namespace vorx::dvd {

struct NavPack {
  static constexpr uint32_t kPciStreamIdAt = 41;  // the last byte of the packet's start code
  static constexpr uint32_t kPciSubstreamAt = 44;
  static constexpr uint32_t kPciSectorAt = 45;
  static constexpr uint32_t kPciElapsedAt = 69;
  static constexpr uint32_t kDsiStreamIdAt = 1027;
  static constexpr uint32_t kDsiSubstreamAt = 1030;
  static constexpr uint32_t kDsiSectorAt = 1035;
  static constexpr uint32_t kDsiVobuEndAt = 1039;
  static constexpr uint32_t kDsiVobIdAt = 1055;
  static constexpr uint32_t kDsiCellIdAt = 1058;
  static constexpr uint32_t kDsiElapsedAt = 1059;
  static constexpr uint32_t kNextVideoAt = 1265;
  static constexpr uint32_t kForwardAt = 1269;  // entry 18, the nearest, last
  static constexpr uint32_t kNextVobuAt = 1345;
  static constexpr uint32_t kPreviousVobuAt = 1349;
  static constexpr uint32_t kBackwardAt = 1353;  // entry 0, the nearest, first
  static constexpr uint32_t kPreviousVideoAt = 1429;
  static constexpr uint32_t kSearchEntries = 19;

  static constexpr uint8_t kPrivateStream2 = 0xBF;
  static constexpr uint8_t kPciSubstream = 0x00;
  static constexpr uint8_t kDsiSubstream = 0x01;

  // A search pointer: two flags and a distance in sectors.
  static constexpr uint32_t kDistanceMask = 0x3FFFFFFF;
  static constexpr uint32_t kNoVobu = kDistanceMask;
  static constexpr uint32_t kFlagA = 0x40000000;  // bit 30
  static constexpr uint32_t kFlagB = 0x80000000;  // bit 31

  // `sector` holds kSectorSize bytes.
  static bool Is(const uint8_t* sector) {
    return sector[kPciStreamIdAt] == kPrivateStream2 && sector[kPciSubstreamAt] == kPciSubstream &&
           sector[kDsiStreamIdAt] == kPrivateStream2 && sector[kDsiSubstreamAt] == kDsiSubstream;
  }
};

}  // namespace vorx::dvd
