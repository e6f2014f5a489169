// What the tracks manager does for the block cache, and the order of writes.
#include <utility>

#include "fsaccess/blockaccess/pseudo_overwrite/tracks_manager.h"
#include "vorx/helpers.h"

namespace vorx {

using Manager = CVorxBAExtBDRPOWTracksManager;

namespace {

void AppendPending(const BDR_ReservedTrack& track, uint64_t end, IVorxArray<BDR_WriteBack>& list) {
  for (const auto& [block, entry] : track.pending) {
    if (block >= end) break;
    list.Append({block, 1, entry});
  }
}

}  // namespace

uint64_t Manager::GetNextWritable(uint64_t block, uint64_t* reserved_end,
                                  uint64_t* free_after_mark) {
  // What is recorded stays so, whatever a rewrite has done.
  if (!IsRecordedBlock(block)) RefreshIfNeeded();
  const Track* track = FindTrack(block);
  if (!track) return kNoBlock;
  if (reserved_end) *reserved_end = track->mark < track->end ? track->mark : kNoBlock;
  if (free_after_mark) *free_after_mark = track->end - track->mark;
  return track->next_writable;
}

void Manager::OnCachedWrite(uint64_t first_block, uint64_t count) {
  // A stale model errs on the safe side: it takes a rewrite for a new block that is overtaken.
  RefreshIfNeeded();
  const uint64_t end = first_block + count;
  uint64_t block = first_block;
  for (Track& track : tracks_) {
    const uint64_t unrecorded = std::clamp(track.next_writable, block, end);
    const uint64_t track_end = std::clamp(track.end, block, end);
    rewritten_.Add(block, unrecorded);
    if (unrecorded < track_end) {
      track.SubtractFromHoles(unrecorded, track_end);
      track.mark = std::max(track.mark, track_end);
    }
    block = track_end;
  }
  rewritten_.Add(block, end);
}

void Manager::OnUnitWritten(uint64_t first_block) {
  if (IsRecordedBlock(first_block)) {
    refresh_needed_ = true;
  } else {
    Advance(*FindTrack(first_block), first_block + kClusterBlocks);
    RemoveClosedTracks();
  }
}

uint32_t Manager::IsRecordedBlock(uint64_t block) {
  const Track* track = FindTrack(block);
  return !track || block < track->next_writable;
}

void Manager::OnEntryStateChanged(uint64_t block, void* entry, uint32_t pending) {
  const uint64_t cluster = AlignDown(block, kClusterBlocks);
  // Only now is a rewrite paid for: a direct write of the cluster may leave its entry pending.
  if (!pending) rewritten_.Remove(cluster, cluster + kClusterBlocks);
  Track* track = FindTrack(block);
  if (!track) return;
  if (!pending) {
    track->pending.erase(cluster);
  } else if (block >= track->next_writable) {
    track->pending.try_emplace(cluster, entry);
  }
}

void Manager::PrepareWriteBack(IVorxArray<BDR_WriteBack>* clusters) {
  RefreshIfNeeded();
  for (BDR_WriteBack& cluster : *clusters) cluster.unrecorded = !IsRecordedBlock(cluster.block);
  std::ranges::stable_sort(*clusters, {}, [](const BDR_WriteBack& cluster) {
    return std::pair(!cluster.unrecorded, cluster.block);
  });
}

void Manager::CollectEntries(uint64_t block, IVorxArray<BDR_WriteBack>* clusters) {
  clusters->Clear();
  if (const Track* track = FindTrack(block)) AppendPending(*track, block, *clusters);
}

void Manager::CollectPending(IVorxArray<BDR_WriteBack>* clusters) {
  clusters->Clear();
  for (const Track& track : tracks_) AppendPending(track, kNoBlock, *clusters);
}

FSResult Manager::OnFlush() {
  if (closing_replaced_) return FSResult::Ok;  // closing a track flushes
  closing_replaced_ = true;
  const auto is_replaced = [this](const Track& track) { return IsReplacedSpecialTrack(track); };
  FSResult result = FSResult::Ok;
  while (result == FSResult::Ok && std::ranges::any_of(tracks_, is_replaced)) {
    result = RefreshIfNeeded();
    const auto track = std::ranges::find_if(tracks_, is_replaced);
    if (result == FSResult::Ok && track != tracks_.end()) result = CloseTrack(track->number);
  }
  closing_replaced_ = false;
  return result;
}

void Manager::OrderForWriting(IVorxArray<BDR_WriteRecord>* records) {
  if (records->GetCount() < 2) return;
  RefreshIfNeeded();
  std::ranges::stable_sort(*records, {}, [this](const BDR_WriteRecord& record) {
    return std::pair(IsRecordedBlock(record.block), record.block);
  });
}

}  // namespace vorx
