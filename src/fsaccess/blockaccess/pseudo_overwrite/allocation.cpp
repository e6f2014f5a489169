// How the tracks manager hands out blocks and takes them back.
#include "fsaccess/blockaccess/drive/drive_block_writer.h"
#include "fsaccess/blockaccess/pseudo_overwrite/tracks_manager.h"
#include "vorx/helpers.h"

namespace vorx {

using enum FSResult;
using Manager = CVorxBAExtBDRPOWTracksManager;

namespace {

std::vector<BDR_Extent> Sorted(IVorxArray<BDR_Extent>& extents) {
  std::vector<BDR_Extent> sorted(extents.begin(), extents.end());
  std::ranges::sort(sorted, {}, [](const BDR_Extent& extent) {
    return std::pair(extent.first_block, extent.block_count);
  });
  return sorted;
}

// Never wraps around.
uint64_t EndOf(const BDR_Extent& extent) {
  return extent.first_block + std::min(extent.block_count, kNoBlock - extent.first_block);
}

}  // namespace

Manager::Extents Manager::GetFreeExtents(const Track* track, bool use_holes) {
  Extents extents;
  const auto add = [&](uint64_t first, uint64_t last) {
    if (first < last) extents.push_back({track->number, 0, first, last - first});
  };
  if (track && use_holes) {
    for (const auto& [first, last] : track->holes) add(first, last);
  } else if (track) {
    add(track->mark, track->end);
  }
  return extents;
}

Manager::Extents Manager::GetFreeDataExtents(bool use_holes) const {
  Extents extents;
  for (const Track& track : tracks_) {
    if (track.kind == bdr_track_kind::kData)
      std::ranges::copy(GetFreeExtents(&track, use_holes), std::back_inserter(extents));
  }
  return extents;
}

uint64_t Manager::CountBlocks(const Extents& extents) {
  uint64_t total = 0;
  for (const BDR_Extent& extent : extents) total += extent.block_count;
  return total;
}

FSResult Manager::GetDataExtents(BDR_ExtentList* list, uint64_t* total, uint32_t use_holes) {
  *total = 0;
  if (!list->owner || !list->items) *list = {.owner = this};
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  const Extents found = GetFreeDataExtents(use_holes);
  *total = CountBlocks(found);
  if (found.empty()) return Ok;

  const uint32_t count = list->count + found.size();
  auto items = std::make_unique<BDR_Extent[]>(count);
  std::ranges::copy(found, std::copy_n(list->items, list->count, items.get()));
  FreeExtentList(list);
  *list = {this, items.release(), count};
  return Ok;
}

void Manager::FreeExtentList(BDR_ExtentList* list) {
  if (!list) return;
  delete[] list->items;
  list->items = nullptr;
  list->count = 0;
}

FSResult Manager::GetSpecialExtents(IVorxArray<BDR_Extent>* first, uint64_t* first_total,
                                    IVorxArray<BDR_Extent>* second, uint64_t* second_total,
                                    uint32_t use_holes) {
  if (!first && !second) return OutOfRange;
  const FSResult result = RefreshIfNeeded();
  const auto append = [&](const Track* track, IVorxArray<BDR_Extent>* array, uint64_t* total) {
    const Extents extents = GetFreeExtents(array && result == Ok ? track : nullptr, use_holes);
    for (const BDR_Extent& extent : extents) array->Append(extent);
    if (total) *total = CountBlocks(extents);
  };
  append(first_special_, first, first_total);
  append(second_special_, second, second_total);
  return result;
}

uint64_t Manager::GetFreeBlocks(uint32_t* unit) {
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return ToNumber(result);
  uint64_t blocks = 0;
  for (const Track& track : tracks_) blocks += track.end - track.mark;
  blocks -= std::min(blocks, rewritten_.size() * kClusterBlocks);
  blocks -= std::min(blocks, reserve_);
  if (unit) *unit = kClusterBlocks;
  return blocks;
}

FSResult Manager::MarkExtentsUsed(IVorxArray<BDR_Extent>* extents) {
  if (extents->GetCount() == 0) return OutOfRange;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  for (const BDR_Extent& extent : Sorted(*extents)) {
    Track* track = FindTrackByNumber(extent.track_number);
    if (!track) return OutOfRange;
    const uint64_t end = EndOf(extent);
    if (end > track->mark) {
      if (extent.first_block != track->mark || end > track->end) return OutOfRange;
      track->mark = end;
    }
    track->SubtractFromHoles(extent.first_block, end);
  }
  return Ok;
}

FSResult Manager::AllocateBlocks(uint32_t number, uint64_t count) {
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  Track* track = FindTrackByNumber(number);
  if (!track || count > track->end - track->mark) return OutOfRange;
  track->mark += count;
  return Ok;
}

FSResult Manager::FreeExtents(IVorxArray<BDR_Extent>* extents) {
  if (extents->GetCount() == 0) return Ok;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  for (const BDR_Extent& extent : Sorted(*extents)) FreeRange(extent.first_block, EndOf(extent));
  return Ok;
}

void Manager::FreeRange(uint64_t first, uint64_t last) {
  for (const uint64_t cluster : rewritten_.Remove(first, last)) writer_.Discard(cluster);
  for (Track& track : tracks_) {
    const uint64_t old_mark = track.mark;
    track.AddHole(std::max(first, track.next_writable), last);
    for (uint64_t cluster = AlignUp(track.mark, kClusterBlocks); cluster < old_mark;
         cluster += kClusterBlocks) {
      writer_.Discard(cluster);
    }
  }
}

}  // namespace vorx
