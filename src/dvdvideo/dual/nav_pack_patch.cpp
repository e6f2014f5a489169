/*
 * Rewrites navigation packs in a buffer so that their search pointers stop at the layer break and
 * the cell split there is renumbered. For each pack, Patch() handles the DSI first and then the
 * PCI, which follows what the DSI pass decided. The VOB id and new cell id of the split persist
 * between calls, so a stream has to be passed in order unless Seed() has supplied them.
 */
#include "dvdvideo/dual/nav_pack_patch.h"

#include "formats/dvd/nav_pack.h"
#include "foundation/bytes/endian.h"
#include "foundation/time/playback_time.h"

namespace vorx {
namespace {

using dvd::NavPack;

uint32_t Get(const uint8_t* pack, uint32_t at) { return ReadBigEndian32(pack + at); }
void Set(uint8_t* pack, uint32_t at, uint32_t value) { WriteBigEndian32(pack + at, value); }

uint32_t Distance(uint32_t entry) { return entry & NavPack::kDistanceMask; }
// An entry that leads nowhere: the distance is replaced by the no-VOBU mark, and the old flags are
// dropped.
uint32_t Cleared(bool flag_b, bool flag_a) {
  return (flag_b ? NavPack::kFlagB : 0) | (flag_a ? NavPack::kFlagA : 0) | NavPack::kNoVobu;
}

// The pointer leads to a VOBU at or behind the break. Own addresses are compared with the break
// after adding the base, which is 0 unless packs were moved in the stream.
bool LeadsAcross(uint32_t entry, uint32_t to, uint32_t limit) {
  return Distance(entry) != NavPack::kNoVobu && to >= limit;
}

}  // namespace

bool NavPackPatch::Patch(uint8_t* sectors, uint32_t count, const Break& at) {
  if (!sectors) return false;
  at_ = at;
  bool found = false;
  for (uint32_t index = 0; index < count; ++index) {
    uint8_t* pack = sectors + uint64_t{index} * dvd::kSectorSize;
    if (!NavPack::Is(pack)) continue;
    found = true;
    PatchPci(pack, index, PatchDsi(pack, index));
  }
  return found;
}

bool NavPackPatch::GetPciElapsedTime(const uint8_t* sector, uint32_t& time) {
  if (!sector || !NavPack::Is(sector)) return false;
  time = Get(sector, NavPack::kPciElapsedAt);
  return true;
}

// For a pack in front of the break. With the break at 1500 and the pack at 1000, a distance of 480
// stays, while 500 reaches the break and is cleared.
void NavPackPatch::ClearForward(uint8_t* pack, uint32_t a) {
  const auto across = [&](uint32_t at) {
    const uint32_t entry = Get(pack, at);
    return LeadsAcross(entry, at_.base + a + Distance(entry), at_.sector);
  };
  if (across(NavPack::kNextVideoAt)) Set(pack, NavPack::kNextVideoAt, Cleared(true, false));
  bool first = true;
  // Runs from the last entry down. The first entry found to cross may carry flag A, and only at
  // index 3 or below; the entries after it lose the flag. If entries 5 to 0 cross, none is marked;
  // if 3 to 0 do, entry 3 is.
  for (uint32_t j = NavPack::kSearchEntries; j-- > 0;) {
    const uint32_t at = NavPack::kForwardAt + 4 * j;
    if (!first) Set(pack, at, Get(pack, at) & ~NavPack::kFlagA);
    if (across(at)) {
      constexpr uint32_t kFarthestMarked = 3;
      Set(pack, at, Cleared(false, first && j <= kFarthestMarked));
      first = false;
    }
  }
  if (across(NavPack::kNextVobuAt)) Set(pack, NavPack::kNextVobuAt, Cleared(true, false));
}

// For a pack at or behind the break. A target on the break itself stays: with the break at 1500, a
// pack at 1600 keeps distance 100 and loses 101.
void NavPackPatch::ClearBackward(uint8_t* pack, uint32_t a) {
  const auto across = [&](uint32_t at) {
    const uint32_t entry = Get(pack, at);
    return Distance(entry) != NavPack::kNoVobu && a - Distance(entry) + at_.base < at_.sector;
  };
  if (across(NavPack::kPreviousVobuAt)) {
    Set(pack, NavPack::kPreviousVobuAt, Cleared(false, false));
  }
  bool first = true;
  for (uint32_t j = 0; j < NavPack::kSearchEntries; ++j) {
    const uint32_t at = NavPack::kBackwardAt + 4 * j;
    if (!first) Set(pack, at, Get(pack, at) & ~NavPack::kFlagA);
    if (across(at)) {
      constexpr uint32_t kFarthestUnmarked = 14;
      Set(pack, at, Cleared(false, first && j > kFarthestUnmarked));
      first = false;
    }
  }
  if (across(NavPack::kPreviousVideoAt)) {
    Set(pack, NavPack::kPreviousVideoAt, Cleared(true, false));
  }
}

bool NavPackPatch::PatchDsi(uint8_t* pack, uint32_t index) {
  // The old address is needed for all comparisons below, so it is rewritten last.
  const uint32_t a = Get(pack, NavPack::kDsiSectorAt);
  if (at_.base + a < at_.sector) {
    ClearForward(pack, a);
  } else {
    ClearBackward(pack, a);
  }
  bool changed_time = false;
  if (at_.renumbering) {
    const uint16_t vob_id = ReadBigEndian16(pack + NavPack::kDsiVobIdAt);
    const auto count_from_break = [&] {
      Set(pack, NavPack::kDsiElapsedAt,
          PlaybackTimeDifference(Get(pack, NavPack::kDsiElapsedAt), at_.elapsed));
      changed_time = true;
    };
    if (at_.cell_id != kNoNewCell) {
      if (first_vob_id_ == 0) {
        first_vob_id_ = vob_id;
        stored_cell_id_ = at_.cell_id;
      }
      if (vob_id == first_vob_id_) {
        pack[NavPack::kDsiCellIdAt] = static_cast<uint8_t>(at_.cell_id);
        count_from_break();
      }
    } else if (at_.base + a >= at_.sector && vob_id == first_vob_id_) {
      // Later cells of the split VOB move up by one. If cell 2 was split, a pack of cell 2 becomes
      // 3, equals the stored id and has its time counted from the break; a pack of cell 3 becomes
      // 4 and keeps its time.
      ++pack[NavPack::kDsiCellIdAt];
      if (stored_cell_id_ == pack[NavPack::kDsiCellIdAt]) count_from_break();
    }
  }
  RewriteAddress(pack, NavPack::kDsiSectorAt, index);
  return changed_time;
}

void NavPackPatch::PatchPci(uint8_t* pack, uint32_t index, bool dsi_changed_time) {
  // Without renumbering the times stay as well.
  if (at_.renumbering && (at_.cell_id != kNoNewCell || dsi_changed_time)) {
    Set(pack, NavPack::kPciElapsedAt,
        PlaybackTimeDifference(Get(pack, NavPack::kPciElapsedAt), at_.elapsed));
  }
  RewriteAddress(pack, NavPack::kPciSectorAt, index);
}

void NavPackPatch::RewriteAddress(uint8_t* pack, uint32_t field_at, uint32_t index) const {
  if (at_.address_shift == kKeepAddresses) return;
  // The base is part of the sum, so a caller that wants position 1008 with base 5 passes a shift
  // of 1003 for index 0.
  const uint64_t own = static_cast<uint64_t>(at_.address_shift) + index + at_.base;
  if (Get(pack, field_at) != own) Set(pack, field_at, static_cast<uint32_t>(own));
}

}  // namespace vorx
