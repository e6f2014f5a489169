/*
 * Patches a VOB and its title set information file while they pass through in buffers, for a layer
 * break that must begin an ECC block. The VOB patcher takes the first navigation pack at or behind
 * the search start as the break, puts padding packs in front of it and renumbers what follows. The
 * information file patcher adjusts the tables to the break its layout names. Sectors that no
 * longer fit in the buffer wait in pending_ until TakePending() hands them out. They follow that
 * buffer in the stream, so the VOB patcher's must be taken before its next Patch(), because both
 * calls count positions in accepted_.
 */
#include "dvdvideo/dual/streaming_patchers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/dvd/nav_pack.h"
#include "foundation/bytes/endian.h"
#include "foundation/time/playback_time.h"

namespace vorx {
namespace {

using dvd::NavPack;

constexpr uint32_t kSector = dvd::kSectorSize;
constexpr uint32_t kEcc = 16;

uint8_t* SectorAt(uint8_t* sectors, uint64_t index) { return sectors + index * kSector; }

// A pack header (ISO/IEC 13818-1 2.5.3.3) with a padding stream packet filling the sector.
namespace padding_pack {
constexpr uint32_t kClockAt = 4;
constexpr std::array<uint8_t, 4> kPackStart = {0x00, 0x00, 0x01, 0xBA};
constexpr std::array<uint8_t, 4> kMuxRateAndStuffing = {0x01, 0x89, 0xC3, 0xF8};
constexpr std::array<uint8_t, 6> kPaddingPacket = {0x00, 0x00, 0x01, 0xBE, 0x07, 0xEC};
constexpr uint64_t kTicksPerPack = 147;  // of the 90 kHz clock, at DVD's mux rate

struct Clock {
  uint64_t base = 0;       // 33 bits
  uint32_t extension = 0;  // 9 bits
};

// The 33-bit base is scattered over five bytes with marker bits in between, which are skipped
// here; Write() puts them back.
Clock Read(const uint8_t* b) {
  const uint64_t base = (uint64_t{b[0]} >> 3 & 0x07) << 30 | (uint64_t{b[0]} & 0x03) << 28 |
                        uint64_t{b[1]} << 20 | (uint64_t{b[2]} >> 3) << 15 |
                        (uint64_t{b[2]} & 0x03) << 13 | uint64_t{b[3]} << 5 | b[4] >> 3;
  return {base, (uint32_t{b[4]} & 0x03) << 7 | b[5] >> 1};
}

void Write(uint8_t* b, const Clock& clock) {
  // Adding ticks may carry past 33 bits; the clock then wraps to zero.
  const uint64_t base = clock.base & 0x1FFFFFFFF;
  b[0] = static_cast<uint8_t>(0x44 | (base >> 30 & 0x07) << 3 | (base >> 28 & 0x03));
  b[1] = static_cast<uint8_t>(base >> 20);
  b[2] = static_cast<uint8_t>((base >> 15 & 0x1F) << 3 | 0x04 | (base >> 13 & 0x03));
  b[3] = static_cast<uint8_t>(base >> 5);
  b[4] = static_cast<uint8_t>((base & 0x1F) << 3 | 0x04 | (clock.extension >> 7 & 0x03));
  b[5] = static_cast<uint8_t>((clock.extension & 0x7F) << 1 | 0x01);
}

// Start code, clock, rate and packet header take 4 + 6 + 4 + 6 = 20 bytes. The other 2028 keep the
// 0xFF of the fill as padding payload.
void Make(uint8_t* sector, const Clock& clock) {
  std::memset(sector, 0xFF, kSector);
  uint8_t* at = std::copy(kPackStart.begin(), kPackStart.end(), sector);
  Write(at, clock);
  at = std::copy(kMuxRateAndStuffing.begin(), kMuxRateAndStuffing.end(), at + 6);
  std::copy(kPaddingPacket.begin(), kPaddingPacket.end(), at);
}
}  // namespace padding_pack

// Sectors up to the next ECC block: 1003 leaves a rest of 11 and needs 5, while 1008 needs none.
uint32_t PaddingFor(uint64_t sector) {
  const auto rest = static_cast<uint32_t>(sector % kEcc);
  return rest == 0 ? 0 : kEcc - rest;
}

}  // namespace

DualLayerVobPatcher::DualLayerVobPatcher(uint64_t stream_start, uint64_t search_start)
    : stream_start_(stream_start), search_start_(search_start) {}

bool DualLayerVobPatcher::Patch(uint8_t* sectors, uint32_t count) {
  if (!sectors) return false;
  const uint64_t accepted_before = accepted_;
  // Positions in the stream become absolute sectors here, as ECC blocks are counted on the disc
  // and not within the file.
  const uint64_t first = stream_start_ + accepted_before;
  const uint64_t end = first + count;
  accepted_ += count;
  if (break_sector_ != 0) {
    PatchBehindBreak(sectors, count, accepted_before);
    return true;
  }
  // A buffer that ends at the search start lies before the break as well.
  if (end <= search_start_) {
    PatchBeforeBreak(sectors, count, search_start_);
    return true;
  }
  const uint64_t from = search_start_ > first ? search_start_ - first : 0;
  for (uint64_t index = from; index < count; ++index) {
    if (NavPack::Is(SectorAt(sectors, index))) {
      RecordBreak(sectors, count, static_cast<uint32_t>(index), accepted_before);
      return true;
    }
  }
  // No pack: the break lies further on.
  search_start_ = end;
  PatchBeforeBreak(sectors, count, end);
  return true;
}

// The break is the first pack at or behind `limit`, even while its exact place is unknown. A
// pointer or VOBU end that reaches `limit` therefore reaches the break.
void DualLayerVobPatcher::PatchBeforeBreak(uint8_t* sectors, uint32_t count, uint64_t limit) {
  for (uint32_t index = 0; index < count; ++index) {
    uint8_t* pack = SectorAt(sectors, index);
    if (!NavPack::Is(pack)) continue;
    // The padding belongs to the VOBU in front of the break.
    const uint64_t at = ReadBigEndian32(pack + NavPack::kDsiSectorAt) + stream_start_;
    const uint32_t last = ReadBigEndian32(pack + NavPack::kDsiVobuEndAt);
    // Example: a VOBU at sector 2000 with last sector 42 is followed by 2043, which needs 5
    // sectors of padding. Its end becomes 47, and the next VOBU starts at 2048.
    if (at + last + 1 >= limit) {
      WriteBigEndian32(pack + NavPack::kDsiVobuEndAt, last + PaddingFor(at + last + 1));
    }
  }
  patch_.Patch(sectors, count,
               {.sector = static_cast<uint32_t>(limit - stream_start_), .renumbering = false});
}

void DualLayerVobPatcher::RecordBreak(uint8_t* sectors, uint32_t count, uint32_t index,
                                      uint64_t accepted_before) {
  PatchBeforeBreak(sectors, index, stream_start_ + accepted_before + index);
  uint8_t* pack = SectorAt(sectors, index);
  // Time and cell id must be read before the move below overwrites the pack with padding.
  NavPackPatch::GetPciElapsedTime(pack, elapsed_);
  // A pack with a cell elapsed time is not the first of its cell: the break splits the cell.
  renumbering_ = PlaybackTimeToFrames(elapsed_) != 0;
  new_cell_id_ = static_cast<uint16_t>(pack[NavPack::kDsiCellIdAt] + 1);
  padding_ = PaddingFor(stream_start_ + accepted_before + index);
  // The sector where the pack ends up: found at 1003, it moves to 1008.
  break_sector_ = stream_start_ + accepted_before + index + padding_;

  // The buffer and the pending sectors go on with the padding in front of the pack.
  std::vector<uint8_t> rest(SectorAt(sectors, index), SectorAt(sectors, count));
  const padding_pack::Clock clock = padding_pack::Read(pack + padding_pack::kClockAt);
  std::vector<uint8_t> shifted(uint64_t{padding_} * kSector);
  for (uint32_t j = 0; j < padding_; ++j) {
    padding_pack::Make(SectorAt(shifted.data(), j),
                       {clock.base + padding_pack::kTicksPerPack * j, clock.extension});
  }
  shifted.insert(shifted.end(), rest.begin(), rest.end());
  // The buffer keeps its length, and the last padding_ sectors spill over. With 32 sectors, the
  // pack at index 20 and 5 of padding, 5 padding packs and 7 old sectors stay, and 5 old sectors
  // wait.
  const uint64_t kept = uint64_t{count - index} * kSector;
  std::memcpy(SectorAt(sectors, index), shifted.data(), kept);
  pending_.assign(shifted.begin() + static_cast<ptrdiff_t>(kept), shifted.end());
  pending_count_ = padding_;
  pending_taken_ = 0;
  // Patches just the part that stays; the waiting sectors are patched when TakePending() hands
  // them out, so no pack is renumbered twice.
  PatchBehindBreak(SectorAt(sectors, index), count - index, accepted_before + index);
}

void DualLayerVobPatcher::PatchBehindBreak(uint8_t* sectors, uint32_t count,
                                           uint64_t first_position) {
  const auto at_break = static_cast<uint32_t>(break_sector_ - stream_start_);
  for (uint32_t index = 0; index < count; ++index) {
    uint8_t* pack = SectorAt(sectors, index);
    if (!NavPack::Is(pack)) continue;
    const uint64_t position = first_position + index;
    const bool is_break = position == at_break;
    // Packs go in singly because the address shift depends on the position. The stored address is
    // still the one before the move, hence the padding as base. Only the pack at the break gets
    // the new cell id; from it the patch learns the VOB id by which it knows the later ones.
    patch_.Patch(pack, 1,
                 {.sector = at_break,
                  .elapsed = elapsed_,
                  .cell_id = is_break && renumbering_ ? new_cell_id_ : NavPackPatch::kNoNewCell,
                  .base = padding_,
                  .address_shift = static_cast<int64_t>(position) - padding_,
                  .renumbering = renumbering_});
  }
}

uint32_t DualLayerVobPatcher::TakePending(uint8_t* sectors, uint32_t most) {
  const uint32_t count = std::min(most, pending_count_);
  if (!sectors || count == 0) return 0;
  std::memcpy(sectors, SectorAt(pending_.data(), pending_taken_), uint64_t{count} * kSector);
  PatchBehindBreak(sectors, count, accepted_);
  accepted_ += count;
  pending_taken_ += count;
  pending_count_ -= count;
  if (pending_count_ == 0) pending_.clear();
  return count;
}

// The sector is absolute and lies behind the padding. The cell id is kNoNewCell when the break
// falls on the start of a cell and splits none.
std::optional<DualLayerDataPatcher::BreakInfo> DualLayerVobPatcher::GetBreakInfo() const {
  if (break_sector_ == 0) return std::nullopt;
  return BreakInfo{.sector = break_sector_,
                   .elapsed = elapsed_,
                   .cell_id = renumbering_ ? new_cell_id_ : NavPackPatch::kNoNewCell,
                   .padding = padding_};
}

// The file's length in sectors, or 0 if it is no title set file. A last sector of 9 gives 10; the
// sum is made in 64 bits so that the highest value cannot wrap.
uint32_t CheckVtsiIdentifier(const uint8_t* image, uint64_t size) {
  if (!image) return 0;
  const ByteView view(image, size);
  if (!dvd::HasIdentifier(view, dvd::IfoKind::TitleSet) ||
      !view.Contains(dvd::VtsiMat::kLastIfoSectorAt, 4)) {
    return 0;
  }
  const uint64_t sectors = uint64_t{view.Be32(dvd::VtsiMat::kLastIfoSectorAt)} + 1;
  return sectors > UINT32_MAX ? 0 : static_cast<uint32_t>(sectors);
}

uint32_t DualLayerVtsiPatcher::GetRequiredSectors(const uint8_t* first_sectors) const {
  return CheckVtsiIdentifier(first_sectors, kSector);
}

// Needs the whole file in one buffer, as long as GetRequiredSectors() says, and works once. The
// tables are patched in a copy, so a false answer leaves `sectors` as they came.
bool DualLayerVtsiPatcher::Patch(uint8_t* sectors, uint32_t count) {
  const uint32_t needed = CheckVtsiIdentifier(sectors, uint64_t{count} * kSector);
  if (!sectors || done_ || needed == 0 || count < needed) return false;
  done_ = true;
  // The room sectors follow the file even without a break or after a refusal below; they are then
  // zero.
  pending_.assign(uint64_t{VtsiPatch::kRoomSectors} * kSector, 0);
  pending_count_ = VtsiPatch::kRoomSectors;
  if (layout_.break_sector == 0) return true;

  // Two sectors of room behind the file, and one of slack behind those.
  std::vector<uint8_t> image(uint64_t{count + VtsiPatch::kRoomSectors + 1} * kSector, 0);
  std::memcpy(image.data(), sectors, uint64_t{count} * kSector);
  VtsiPatch patch;
  patch.Load({image.data(), static_cast<size_t>(count + VtsiPatch::kRoomSectors) * kSector});
  if (!patch.HasTables()) return false;
  const VobDomain domain = layout_.menu_domain ? VobDomain::Menu : VobDomain::Title;
  const uint64_t vobs_start =
      layout_.menu_domain ? layout_.menu_vobs_start : layout_.title_vobs_start;
  if (vobs_start == 0 || layout_.break_sector < vobs_start + layout_.padding) return false;
  // The tables count the sectors as they were, before the padding.
  const auto at = static_cast<uint32_t>(layout_.break_sector - vobs_start - layout_.padding);
  const auto relative = [&](uint64_t start) {
    return start == 0 ? 0u : static_cast<uint32_t>(start - layout_.ifo_start);
  };
  patch.ReserveTableSectors(domain, layout_.padding, relative(layout_.title_vobs_start),
                            relative(layout_.menu_vobs_start));
  if (layout_.new_cell_id != NavPackPatch::kNoNewCell) {
    // A cell of the menu domain is not split.
    if (layout_.menu_domain || !patch.CanSplitAt(at)) return false;
    patch.SplitTitleCell(at, layout_.elapsed, static_cast<uint8_t>(layout_.new_cell_id));
  }
  // Comes after the split, which finds its cell by the sector without padding.
  patch.ShiftAddresses(at, layout_.padding, domain);
  std::memcpy(sectors, image.data(), uint64_t{count} * kSector);
  // What the tables grew into behind the buffer goes out through TakePending().
  std::memcpy(pending_.data(), SectorAt(image.data(), count), pending_.size());
  return true;
}

// May be called repeatedly with small buffers. The sectors were finished in Patch(), so they are
// copied as they are.
uint32_t DualLayerVtsiPatcher::TakePending(uint8_t* sectors, uint32_t most) {
  const uint32_t count = std::min(most, pending_count_);
  if (!sectors || count == 0) return 0;
  std::memcpy(sectors, SectorAt(pending_.data(), pending_taken_), uint64_t{count} * kSector);
  pending_taken_ += count;
  pending_count_ -= count;
  if (pending_count_ == 0) pending_.clear();
  return count;
}

}  // namespace vorx
