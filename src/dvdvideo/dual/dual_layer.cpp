/*
 * Places the layer break of a dual-layer disc inside a title VOB and makes the DVD-Video files
 * agree with it. PlaceTitleVobLayerBreak narrows the allowed range to whole ECC blocks, lets
 * ComputeLayerBreak choose a sector and try the edit on the IFO, and registers the
 * DvdVideoDualLayer object as file factory. When the files are opened later, CreatePFile wraps
 * their content in patches built from the values that ComputeLayerBreak stored. Hence the order:
 * compute, register, open. Until the first two have succeeded, contents pass through unchanged.
 */
#include "dvdvideo/dual/dual_layer.h"

#include <algorithm>
#include <array>

#include "compilation/items/iso_item.h"
#include "dvdvideo/dual/nav_pack_file.h"
#include "dvdvideo/dual/nav_pack_patch.h"
#include "dvdvideo/dual/vmgi_patch_file.h"
#include "dvdvideo/dual/vtsi_patch.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint64_t kBlockSize = dvd::kSectorSize;
// The room that a patched VTSI always has, for the trial layout.
constexpr uint64_t kTableRoomBytes = uint64_t{VtsiPatch::kRoomSectors} * kBlockSize;

uint64_t BlocksFor(uint64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

int64_t RoundUpToEcc(int64_t block) {
  const int64_t rest = block % kEccBlockLength;
  return rest == 0 ? block : block + kEccBlockLength - rest;
}

bool Holds(const std::vector<CBaseIsoItemInfo*>& items, const CBaseIsoItemInfo& item) {
  return std::ranges::find(items, &item) != items.end();
}

}  // namespace

// Rounds on absolute addresses, because ECC blocks are counted from the start of the disc, and
// returns offsets within the item. With ECC blocks of 16, an item of 50 blocks at 100 and no
// tighter limits, the ends 100 and 149 become 112 and 144, which gives offsets 12 to 44. An item
// too short to hold an ECC boundary, such as 5 blocks at 101, ends with 112 and 96 and gives
// nothing.
std::optional<EccRange> ClipRangeToItemEccBlocks(uint32_t item_start, uint64_t size, int32_t first,
                                                 int32_t last) {
  const int64_t start = item_start;
  const int64_t length = static_cast<int64_t>(BlocksFor(size));
  const int64_t lo = RoundUpToEcc(std::max<int64_t>(first, start));
  int64_t hi = std::min<int64_t>(start + length - 1, last);
  hi -= hi % kEccBlockLength;
  if (hi - lo < 0) return std::nullopt;
  return EccRange{static_cast<uint32_t>(lo - start), static_cast<uint32_t>(hi - start)};
}

BlockShiftGuard::BlockShiftGuard(CBaseIsoItemInfo* item, uint64_t extra_bytes) : item_(item) {
  if (!item_) return;
  const uint64_t size = item_->GetDataLength();
  // Counts the blocks that the extra bytes really add, as they may fit into the last block. With
  // 2048-byte blocks, 3000 bytes and 1000 more still take 2 blocks, while 2000 more take 3 and
  // shift by 1.
  shift_ = static_cast<uint32_t>(BlocksFor(size + extra_bytes) - BlocksFor(size));
  Shift(shift_);
}

// Undoes the shift, so the list must hold the same items in the same order as at construction.
// Widening before the minus keeps the unsigned count from wrapping.
BlockShiftGuard::~BlockShiftGuard() { Shift(-int64_t{shift_}); }

void BlockShiftGuard::Shift(int64_t blocks) {
  if (!item_ || blocks == 0) return;
  for (CFileItem* next = item_->GetNextListed(); next; next = next->GetNextListed()) {
    next->SetStartBlock(static_cast<uint32_t>(next->GetStartBlock() + blocks));
  }
}

DvdVideoDualLayer::DvdVideoDualLayer(CBaseIsoItemInfo& item, uint32_t first_offset,
                                     uint32_t last_offset)
    : break_item_(&item), files_(item), item_start_(item.GetStartBlock()) {
  // The offsets count from the item, the window from the start of the disc.
  window_first_ = int64_t{item_start_} + first_offset;
  window_last_ = int64_t{item_start_} + last_offset;
}

bool DvdVideoDualLayer::VideoManagerIsSound(const VideoTsFileSet::TitleSet&) const {
  CBaseIsoItemInfo* ifo = files_.video_manager_ifo();
  if (!ifo) return false;
  const VmgiPatchFile vmgi(ifo->OpenContentFile());
  if (!vmgi.HasTitles()) return false;
  // A title of a set that the folder's numbering does not reach would keep a stale address.
  const VideoTsFileSet& files = files_;
  return std::ranges::none_of(vmgi.titles(), [&](const dvd::TitleSearchTable::Title& title) {
    return title.title_set == 0 || title.title_set > files.title_sets().size();
  });
}

std::optional<uint32_t> DvdVideoDualLayer::ComputeLayerBreak() {
  const VideoTsFileSet::TitleSet* set =
      files_.IsValid() ? files_.FindTitleSet(*break_item_) : nullptr;
  if (!set || !set->ifo) return std::nullopt;
  const uint32_t vobs_start = VideoTsFileSet::GetTitleVobsStart(*set);
  // Also keeps the subtractions below from going negative: FindLayerBreak takes sectors counted
  // from the first title VOB, not from the item.
  if (vobs_start == UINT32_MAX || window_first_ < vobs_start) return std::nullopt;

  VtsiPatchFile vtsi(set->ifo->OpenContentFile());
  if (!vtsi.HasTables() || !VideoManagerIsSound(*set)) {
    AddTextError(
        u"The layer break was not put into a title VOB: the information files of its "
        u"title set cannot be read.",
        ErrorIcon::Exclamation);
    return std::nullopt;
  }
  const VtsiBreak found = vtsi.FindLayerBreak(static_cast<uint32_t>(window_first_ - vobs_start),
                                              static_cast<uint32_t>(window_last_ - vobs_start));
  if (found.sector == kNoSector) return std::nullopt;

  // The break must start an ECC block, so padding fills the gap before it. If the title VOBs and
  // the item both start at 1000 and the sector found is 205, the break is at 1205, the rest is 5
  // and the padding 11; the returned offset is 216 and the break lands on 1216, a multiple of 16.
  const uint32_t rest = (found.sector + vobs_start) % kEccBlockLength;
  padding_ = rest > 0 ? kEccBlockLength - rest : 0;
  break_sector_ = found.sector;
  cell_end_ = found.cell_end;
  inside_cell_ = found.inside_cell;
  usable_ = true;
  // A break inside a cell cuts it in two, and the second half needs a number and the playing time
  // reached at the cut, which only the navigation pack holds. It has to be read before the trial
  // edit, which takes that time. A break on a cell start needs neither.
  if (inside_cell_) {
    new_cell_id_ = found.new_cell_id;
    split_vob_id_ = static_cast<uint16_t>(vtsi.FindCellVobId(found.sector, VobDomain::Title));
    usable_ = ReadBreakNavPack(*set, found.sector, elapsed_at_break_);
  }
  // The edit that the IFO will get must take.
  usable_ = usable_ && vtsi.ApplyLayerBreak(padding_, break_sector_, elapsed_at_break_);
  if (!usable_) return std::nullopt;
  return padding_ - item_start_ + break_sector_ + vobs_start;
}

// `sector` counts from the first title VOB, so the VOBs are opened as one file and the seek may
// land in a later one. A short read fails, as the pack is parsed as a full sector.
bool DvdVideoDualLayer::ReadBreakNavPack(const VideoTsFileSet::TitleSet& set, uint32_t sector,
                                         uint32_t& elapsed) {
  const std::unique_ptr<PFile> vobs = VideoTsFileSet::OpenTitleVobs(set);
  std::array<uint8_t, dvd::kSectorSize> pack{};
  uint32_t read = 0;
  if (!vobs || vobs->Seek(SeekOrigin::Start, int64_t{sector} * kBlockSize) != kFileOk ||
      vobs->Read(pack.data(), dvd::kSectorSize, &read) != kFileOk || read != dvd::kSectorSize) {
    return false;
  }
  return NavPackPatch::GetPciElapsedTime(pack.data(), elapsed);
}

bool DvdVideoDualLayer::RegisterAsPFileFactory() {
  files_.SetPFileFactoryOnAll(this);
  registered_ = true;
  return true;
}

std::unique_ptr<PFile> DvdVideoDualLayer::CreatePFile(std::unique_ptr<PFile> content,
                                                      CBaseIsoItemInfo& item) {
  if (!registered_ || !usable_ || !content) return content;
  CBaseIsoItemInfo* vmg_ifo = files_.video_manager_ifo();
  if (&item == vmg_ifo || &item == files_.video_manager_bup()) {
    auto vmgi = std::make_unique<VmgiPatchFile>(std::move(content));
    uint32_t title_set = 1;
    for (const VideoTsFileSet::TitleSet& set : files_.title_sets()) {
      // Start blocks are read when the file is opened, not when the break was chosen, so the final
      // layout counts. The IFO and the BUP get the same values, all relative to the IFO.
      vmgi->SetTitleSetStart(title_set++, set.ifo->GetStartBlock() - vmg_ifo->GetStartBlock());
    }
    return vmgi;
  }
  const VideoTsFileSet::TitleSet* set = files_.FindTitleSet(*break_item_);
  if (!set) return content;
  // Also for a break on a cell start: no VOBU search pointer may lead across the break.
  if (Holds(set->title_vobs, item)) return WrapTitleVob(std::move(content), item, *set);
  if (&item == set->ifo || &item == set->bup) {
    auto vtsi = std::make_unique<VtsiPatchFile>(std::move(content));
    // Repeats the edit that ComputeLayerBreak tried, with the same stored values, so the IFO and
    // the BUP change alike.
    vtsi->ApplyLayerBreak(padding_, break_sector_, elapsed_at_break_);
    return vtsi;
  }
  return content;
}

std::unique_ptr<PFile> DvdVideoDualLayer::WrapTitleVob(std::unique_ptr<PFile> content,
                                                       CBaseIsoItemInfo& item,
                                                       const VideoTsFileSet::TitleSet& set) {
  // The break and the cell end count from the first title VOB, while the wrapper works within one
  // item. For an item 500 blocks into the VOBs, a break at 620 and a cell end at 900 become 120
  // and 400.
  const int64_t into_vobs =
      int64_t{item.GetStartBlock()} - int64_t{VideoTsFileSet::GetTitleVobsStart(set)};
  const int64_t first = int64_t{break_sector_} - into_vobs;
  const int64_t cell_last = int64_t{cell_end_} - into_vobs;
  NavPackFile::Window window;
  if (!inside_cell_) {
    // No cell to renumber: the window stays empty.
  } else if (&item == break_item_) {
    window = {new_cell_id_, static_cast<int32_t>(first), static_cast<int32_t>(cell_last)};
  } else {
    uint64_t size = 0;
    content->GetSize(&size);
    const auto blocks = static_cast<int64_t>(BlocksFor(size));
    if (into_vobs >= break_sector_ && into_vobs + blocks - 1 <= cell_end_) {
      window = {new_cell_id_, static_cast<int32_t>(first),
                static_cast<int32_t>(std::min(blocks, cell_last))};
    }
  }
  const NavPackFile::Split split =
      inside_cell_ ? NavPackFile::Split{split_vob_id_, new_cell_id_} : NavPackFile::Split{};
  return std::make_unique<NavPackFile>(std::move(content), window, elapsed_at_break_, break_sector_,
                                       split);
}

std::optional<LayerBreakPlace> PlaceTitleVobLayerBreak(CBaseIsoItemInfo& vob, uint32_t lowest,
                                                       uint32_t highest) {
  const VideoTsFileSet files(vob);
  const VideoTsFileSet::TitleSet* set = files.IsValid() ? files.FindTitleSet(vob) : nullptr;
  if (!set) return std::nullopt;
  // The title set's IFO grows by the room of its tables at least: try the break behind that.
  const BlockShiftGuard guard(set->ifo, kTableRoomBytes);
  const std::optional<EccRange> range =
      ClipRangeToItemEccBlocks(vob.GetStartBlock(), vob.GetDataLength(),
                               static_cast<int32_t>(lowest), static_cast<int32_t>(highest));
  if (!range) return std::nullopt;
  auto* dual_layer = new DvdVideoDualLayer(vob, range->first_offset, range->last_offset);
  std::optional<LayerBreakPlace> place;
  // Registers only after a break was found; without one the files stay as they are and the result
  // is empty.
  if (const std::optional<uint32_t> offset = dual_layer->ComputeLayerBreak()) {
    place = LayerBreakPlace{vob.GetStartBlock() + *offset, dual_layer->RegisterAsPFileFactory()};
  }
  // Gives up this function's hold on both paths, and only after the registration. The object must
  // not be used past this line.
  dual_layer->Release();
  return place;
}

}  // namespace vorx
