// Makes the navigation packs of title VOBs agree with a layer break: no VOBU search pointer leads
// across it, and the VOBUs of a cell split there carry the new cell's id and times.
#pragma once

#include <cstdint>

namespace vorx {

class NavPackPatch {
 public:
  static constexpr int64_t kKeepAddresses = -1;
  static constexpr uint16_t kNoNewCell = 0xFFFF;

  struct Break {
    uint32_t sector = 0;            // from the start of the VOBS
    uint32_t elapsed = 0;           // the cell elapsed time at the break, a PlaybackTime
    uint16_t cell_id = kNoNewCell;  // for these sectors, when they belong to the split cell
    uint32_t base = 0;              // added to a pack's own address to compare it with the break
    int64_t address_shift = kKeepAddresses;  // packs get shift + base + index as own address
    bool renumbering = true;
  };

  // The VOB id of the split cell and the id of its second half, for a stream that may not see the
  // pack at the break itself.
  void Seed(uint16_t vob_id, uint16_t cell_id) {
    first_vob_id_ = vob_id;
    stored_cell_id_ = cell_id;
  }
  // Sees the sectors of one stream in order. True when the buffer held a navigation pack.
  bool Patch(uint8_t* sectors, uint32_t count, const Break& at);
  // The PCI cell elapsed time of a navigation pack; false for another sector.
  static bool GetPciElapsedTime(const uint8_t* sector, uint32_t& time);

 private:
  bool PatchDsi(uint8_t* pack, uint32_t index);
  void PatchPci(uint8_t* pack, uint32_t index, bool dsi_changed_time);
  void ClearForward(uint8_t* pack, uint32_t address);
  void ClearBackward(uint8_t* pack, uint32_t address);
  void RewriteAddress(uint8_t* pack, uint32_t field_at, uint32_t index) const;

  Break at_;
  uint16_t first_vob_id_ = 0;  // of the first pack renumbered; 0 while none was
  uint16_t stored_cell_id_ = 0;
};

}  // namespace vorx
