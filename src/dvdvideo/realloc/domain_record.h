// The addresses of one domain of a DVD-Video file set, as the IFO says and as the layout needs
// them.
#pragma once

#include <array>
#include <cstdint>

namespace vorx::dvd_patch {

inline constexpr uint32_t kUnknownAddress = 0xFFFFFFFF;

struct AddressPair {
  uint32_t old_value = kUnknownAddress;
  uint32_t new_value = kUnknownAddress;

  uint32_t Get(bool patched) const { return patched ? new_value : old_value; }
};

// Sectors: `start` from the start of the video manager, the others from the domain's start.
struct DomainRecord {
  enum class Kind : uint32_t { Unfilled = 0, VideoManager = 1, TitleSet = 2 };

  AddressPair start;        // VTS_SA; 0 for the video manager
  AddressPair last;         // VMG_EA, VTS_EA
  AddressPair ifo_last;     // VMGI_EA, VTSI_EA
  AddressPair menu_start;   // VMGM_VOBS_SA, VTSM_VOBS_SA; 0: no menu
  AddressPair title_start;  // VTSTT_VOBS_SA
  uint32_t menu_sectors = 0;
  std::array<uint32_t, 9> title_sectors{};
  Kind kind = Kind::Unfilled;
  uint8_t title_set = 0;
};

}  // namespace vorx::dvd_patch
