/*
 * Caches blocks in units of unit_ blocks, counted from the start of their track, and delays writes
 * until a unit is evicted or written out. entries_ runs from the least to the most recently used
 * unit, by_block_ finds a unit by its first block, and pending_ holds the first blocks of units
 * still to be written. Cached reads and writes get their unit from GetCacheEntry(); the direct
 * ones go to the medium and first write back what must precede them. A helper or an active
 * incremental recording makes the order of writing matter.
 */
#include "fsaccess/blockaccess/block_cache.h"
#include "vorx/helpers.h"

#include <algorithm>

namespace vorx {

using enum FSResult;

FSResult CFileSystemBlockReaderCache::Read(void* buffer, uint64_t first, uint64_t count,
                                           uint64_t* done) {
  *done = 0;
  if (IsNegativeBlock(first)) return ReadDirect(buffer, first, count, done);
  const VorxFSBlockTrackInfo* track = FindTrack(first);
  if (!Holds(track, first)) return ReadFailed;

  auto* out = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    const uint64_t block = first + *done;
    // With a unit of 32 and a track starting at 0, ten blocks from 30 are read as 2 at offset 30
    // and 8 at offset 0.
    const uint64_t offset = (block - track->first_block) % unit_;
    const uint64_t piece = std::min(unit_ - offset, count - *done);
    // Checked piece by piece, so a read across the track's end still delivers the pieces before
    // the failing one and counts them in done.
    if (!Holds(track, block, piece)) return ReadFailed;
    Entry* entry = nullptr;
    if (const FSResult result = GetCacheEntry(*track, block, Fill::FromMedium, entry); result != Ok)
      return result;
    out = std::copy_n(entry->data.data() + BytesOf(offset, entry->block_size),
                      BytesOf(piece, entry->block_size), out);
    *done += piece;
  }
  return Ok;
}

FSResult CFileSystemBlockReaderCache::ReadDirect(void* buffer, uint64_t first, uint64_t count,
                                                 uint64_t* done) {
  *done = 0;
  // The medium must be up to date before it is read directly. A failed write-back matters only if
  // the wanted blocks are among those still pending.
  if (const FSResult result = WriteOut(); result != Ok && IsAnyPending(first, count)) return result;
  return ReadRaw(static_cast<uint8_t*>(buffer), first, count, done);
}

FSResult CFileSystemBlockReaderCache::Write(const void* data, uint64_t first, uint64_t count,
                                            uint64_t* done) {
  *done = 0;
  if (count == 0) return Ok;
  // The recording learns the new end before the track is looked up and the range is checked
  // against it.
  if (auto* recording = GetIncrementalRecording()) recording->SetTrackEnd(first + count);
  const VorxFSBlockTrackInfo* track = FindTrack(first);
  // A range that does not fit into one track bypasses the cache.
  if (!Holds(track, first, count)) return WriteDirect(data, first, count, done);

  if (const FSResult result = CheckCachedPosition(first, count); result != Ok) return result;
  return WriteToCache(*track, static_cast<const uint8_t*>(data), first, count, done);
}

FSResult CFileSystemBlockReaderCache::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                                  uint64_t* done) {
  *done = 0;
  if (IsNegativeBlock(first) || IsNegativeBlock(count)) return WriteFailed;
  if (const FSResult result = PrepareDirectWrite(first, count); result != Ok) return result;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const FSResult result = WriteRaw(bytes, first, count, done);
  // Uses the blocks actually written, so cached copies match the medium even after a write that
  // failed halfway.
  UpdateEntries(bytes, first, *done);
  return result;
}

FSResult CFileSystemBlockReaderCache::WriteOut() {
  if (pending_.empty()) return Ok;
  Clusters clusters = ListPending();
  if (helper_) helper_->PrepareWriteBack(&clusters);
  return WriteBack(std::move(clusters));
}

FSResult CFileSystemBlockReaderCache::InitCache() {
  // The qualified name fixes the call to this class's own WriteOut(). A failure leaves entries and
  // unit_ as they were, so that no unwritten data is dropped.
  if (const FSResult result = CFileSystemBlockReaderCache::WriteOut(); result != Ok) return result;
  by_block_.clear();
  entries_.clear();
  spare_units_.clear();
  auto* recording = GetIncrementalRecording();
  // Changed only once the cache is empty, since the first blocks of the entries depend on the
  // unit.
  unit_ = recording ? recording->GetUnit() : helper_ ? helper_->GetCacheUnit() : kDefaultUnit;
  return Ok;
}

void CFileSystemBlockReaderCache::Discard(uint64_t block) {
  const auto found = by_block_.find(block);
  if (found == by_block_.end()) return;
  // Unwritten data is lost here. The helper is told while the entry still exists, and the memory
  // is moved out before the entry is erased.
  if (pending_.contains(block)) SetPending(*found->second, false);
  if (spare_units_.size() < kEvictedAtOnce) spare_units_.push_back(std::move(found->second->data));
  entries_.erase(found->second);
  by_block_.erase(found);
}

VorxPtr<IVorxFileSystemBlockAccessExtension> CFileSystemBlockReaderCache::RemoveExtension(
    const IVorxFileSystemBlockAccessExtension* extension) {
  auto removed = BlockAccessBase::RemoveExtension(extension);
  // The helper goes with this extension. The unit stays, so that the entries already cached keep
  // their alignment.
  if (removed && removed->GetType() == IVorxBAExtBDRPOWTracksManager::kType) helper_ = nullptr;
  return removed;
}

void CFileSystemBlockReaderCache::SetCacheHelper(IBDRPOWCacheHelper* helper) {
  // Set before InitCache(), which takes the unit from it and writes out pending data under its
  // rules.
  helper_ = helper;
  InitCache();
}

IVorxBAExtIncrementalRecording* CFileSystemBlockReaderCache::GetIncrementalRecording() {
  auto* recording = FindExtensionOf<IVorxBAExtIncrementalRecording>(*this);
  return recording && recording->IsActive() ? recording : nullptr;
}

FSResult CFileSystemBlockReaderCache::GetCacheEntry(const VorxFSBlockTrackInfo& track,
                                                    uint64_t block, Fill fill, Entry*& entry) {
  // With a unit of 32 and a track starting at 100, block 140 belongs to the unit at 100 + 32 =
  // 132.
  const uint64_t start = track.first_block + AlignDown(block - track.first_block, unit_);
  if (const auto found = by_block_.find(start); found != by_block_.end()) {
    // Moves the entry to the recently used end; splice() keeps the iterators in by_block_ valid.
    entries_.splice(entries_.end(), entries_, found->second);
    entry = &entries_.back();
    return Ok;
  }

  Entry fresh{start, 0, track.block_size, TakeUnitMemory(BytesOf(unit_, track.block_size))};
  if (fill == Fill::FromMedium) {
    // The last unit of a track may be shorter than the others. Reading comes before evicting, so a
    // failed read costs no cached entry.
    const uint64_t count = std::min(unit_, EndOf(track) - start);
    if (const FSResult result = ReadRaw(fresh.data.data(), start, count, &fresh.count);
        result != Ok)
      return result;
    // What lies beyond the blocks read reads as zeros, as it does for a unit that is written.
    std::fill(fresh.data.begin() + static_cast<ptrdiff_t>(BytesOf(fresh.count, fresh.block_size)),
              fresh.data.end(), uint8_t{0});
  } else {
    // Reused memory still holds the data of another unit.
    std::ranges::fill(fresh.data, uint8_t{0});
    fresh.count = CopyHeldBack(start, fresh.data);  // an evicted unit may be continued
  }
  if (entries_.size() >= kMaxEntries) {
    const FSResult result = Evict();
    // Eviction may fail for some units and yet free others; the failure counts only if there is
    // still no room.
    if (entries_.size() >= kMaxEntries) return result;
  }
  by_block_[start] = entries_.insert(entries_.end(), std::move(fresh));
  entry = &entries_.back();
  return Ok;
}

std::vector<uint8_t> CFileSystemBlockReaderCache::TakeUnitMemory(size_t bytes) {
  while (!spare_units_.empty()) {
    std::vector<uint8_t> memory = std::move(spare_units_.back());
    spare_units_.pop_back();
    // Spare memory of another size is dropped. The contents are not cleared, so the caller must
    // fill all of it.
    if (memory.size() == bytes) return memory;
  }
  return std::vector<uint8_t>(bytes);
}

FSResult CFileSystemBlockReaderCache::Evict() {
  std::vector<uint64_t> oldest;
  Clusters pending;
  // The loop has no test for the end of the list: it relies on the cache being full and on
  // kMaxEntries being no less than kEvictedAtOnce.
  for (auto entry = entries_.begin(); oldest.size() < kEvictedAtOnce; ++entry) {
    oldest.push_back(entry->block);
    if (pending_.contains(entry->block)) pending.Append({entry->block, 0, &*entry});
  }
  const FSResult result = pending.items.empty() ? Ok : WriteBackInOrder(std::move(pending));
  for (const uint64_t block : oldest) {
    // A unit that could not be written stays cached, since it holds the only copy of its data.
    if (!pending_.contains(block)) Discard(block);
  }
  return result;
}

uint64_t CFileSystemBlockReaderCache::CopyInto(Entry& entry, const uint8_t* data, uint64_t first,
                                               uint64_t count) const {
  // Clips the data to the unit, which it must overlap, or the subtraction below would wrap. With a
  // unit of 32 at block 32, data for 40 blocks from 30 gives 32 to 64: 32 blocks, taken from 2
  // blocks into the data.
  const uint64_t from = std::max(first, entry.block);
  const uint64_t end = std::min(first + count, entry.block + unit_);
  std::copy_n(data + BytesOf(from - first, entry.block_size), BytesOf(end - from, entry.block_size),
              entry.data.data() + BytesOf(from - entry.block, entry.block_size));
  return end - from;
}

FSResult CFileSystemBlockReaderCache::WriteToCache(const VorxFSBlockTrackInfo& track,
                                                   const uint8_t* data, uint64_t first,
                                                   uint64_t count, uint64_t* done) {
  const bool appending = GetIncrementalRecording() != nullptr;
  while (*done < count) {
    const uint64_t block = first + *done;
    // A unit that is replaced whole need not be read first. A partly written one must be, or its
    // other blocks would be written back as zeros; while appending, there is nothing to read back.
    const bool whole = (block - track.first_block) % unit_ == 0 && count - *done >= unit_;
    const Fill fill = whole || appending ? Fill::WithoutReading : Fill::FromMedium;
    Entry* entry = nullptr;
    if (const FSResult result = GetCacheEntry(track, block, fill, entry); result != Ok)
      return result;
    *done += CopyInto(*entry, data, first, count);
    // Grows but never shrinks, so a write into the middle of a unit keeps the blocks after it.
    entry->count = std::max(entry->count, first + *done - entry->block);
    SetPending(*entry, true);
    // Unit by unit, since a long write evicts its own beginning.
    if (helper_) helper_->OnCachedWrite(block, first + *done - block);
  }
  return Ok;
}

void CFileSystemBlockReaderCache::UpdateEntries(const uint8_t* data, uint64_t first,
                                                uint64_t count) {
  if (count == 0) return;
  const uint64_t end = first + count;
  // While appending, units are never read back: the cache must know how the last one begins.
  if (const auto* track = FindTrack(end - 1); GetIncrementalRecording() && Holds(track, end - 1)) {
    Entry* entry = nullptr;
    // A direct write of 40 blocks from the track's start, with a unit of 32, leaves 8 blocks in
    // the unit at 32. An entry is made for them here, and the loop below fills it.
    if ((end - track->first_block) % unit_ != 0 &&
        GetCacheEntry(*track, end - 1, Fill::WithoutReading, entry) == Ok)
      entry->count = std::max(entry->count, end - entry->block);
  }
  // A unit that starts up to unit_ - 1 blocks earlier still reaches into the range; the minimum
  // keeps the subtraction from going below zero.
  for (auto found = by_block_.lower_bound(first - std::min(first, unit_ - 1));
       found != by_block_.end() && found->first < end; ++found) {
    Entry& entry = *found->second;
    const bool replaced =
        CopyInto(entry, data, first, count) >= entry.count && first <= entry.block;
    // If all the blocks the entry held were overwritten, the medium already has them, and writing
    // it back would be a second write.
    if (replaced && pending_.contains(entry.block)) SetPending(entry, false);
  }
}

FSResult CFileSystemBlockReaderCache::CheckCachedPosition(uint64_t first, uint64_t count) {
  if (!helper_) return Ok;
  // The last block goes first, since asking for it may refresh the helper's tracks.
  const uint64_t writable = helper_->GetNextWritable(first + count - 1, nullptr, nullptr);
  uint64_t reserved_end = kNoBlock;
  // Both ends must share the same next writable position, or the range is refused. The count must
  // not be 0, which Write() has ruled out.
  if (helper_->GetNextWritable(first, &reserved_end, nullptr) != writable) return OutOfRange;
  return writable != kNoBlock && first > reserved_end ? OutOfRange : Ok;
}

FSResult CFileSystemBlockReaderCache::PrepareDirectWrite(uint64_t first, uint64_t count) {
  if (count == 0) return Ok;
  if (auto* recording = GetIncrementalRecording()) {
    recording->SetTrackEnd(first + count);
    // Only units that start before the new data go out, so that the medium is filled in ascending
    // order.
    return WriteBack(ListPending(first));
  }
  if (!helper_) return Ok;

  const uint64_t writable = helper_->GetNextWritable(first + count - 1, nullptr, nullptr);
  uint64_t reserved_end = kNoBlock;
  if (helper_->GetNextWritable(first, &reserved_end, nullptr) != writable || first % unit_ != 0)
    return OutOfRange;

  // A rewrite takes fresh clusters from an open track, so all that is meant for those goes first.
  const bool rewrite = first < writable;
  Clusters before;
  rewrite ? helper_->CollectPending(&before) : helper_->CollectEntries(first, &before);
  if (const FSResult result = WriteBack(std::move(before)); result != Ok || rewrite) return result;

  // The gap before the block may be padded, unless it lies in what the file system was given.
  if (reserved_end != kNoBlock && first > AlignUp(reserved_end, unit_)) return Ok;
  // Asked again because the write-back above may have moved the position. With a unit of 32 and a
  // reserved end of 40, a start at 64 gets this check while 96 has already passed.
  const uint64_t next = helper_->GetNextWritable(first, nullptr, nullptr);
  return next == kNoBlock || next == first ? Ok : OutOfRange;
}

void CFileSystemBlockReaderCache::SetPending(Entry& entry, bool pending) {
  if (pending) {
    pending_.insert(entry.block);
  } else {
    pending_.erase(entry.block);
  }
  // The helper is told on each call, even if the state was already the same, as when a pending
  // unit is written again.
  if (helper_) helper_->OnEntryStateChanged(entry.block, &entry, pending);
}

bool CFileSystemBlockReaderCache::IsAnyPending(uint64_t first, uint64_t count) const {
  // One lookup is enough: if the first unit found lies behind the range, so do all later ones.
  const auto found = pending_.lower_bound(first - std::min(first, unit_ - 1));
  return found != pending_.end() && Overlap(*found, unit_, first, count);
}

CFileSystemBlockReaderCache::Clusters CFileSystemBlockReaderCache::ListPending(uint64_t end) {
  Clusters clusters;
  // Goes in ascending order and compares first blocks, so a unit that starts before the end is
  // listed whole.
  for (const uint64_t block : pending_) {
    if (block >= end) break;
    clusters.Append({block, 0, &*by_block_.at(block)});
  }
  return clusters;
}

FSResult CFileSystemBlockReaderCache::WriteBack(uint64_t block) {
  // The same unit may be listed in several groups; once written, it is skipped.
  if (!pending_.contains(block)) return Ok;
  Entry& entry = *by_block_.at(block);
  uint64_t done = 0;
  const FSResult result = WriteRaw(entry.data.data(), block, entry.count, &done);
  // After a failure the unit stays pending, and a later write-back tries it again. Only its count
  // of blocks is written, not the zeros behind them.
  if (result == Ok) SetPending(entry, false);
  return result;
}

FSResult CFileSystemBlockReaderCache::WriteBack(Clusters clusters) {
  // Where order matters a failure ends it; elsewhere as much as possible is saved.
  const bool ordered = helper_ || GetIncrementalRecording();
  FSResult result = Ok;
  for (const BDR_WriteBack& cluster : clusters) {
    result = FirstFailure(result, WriteBack(cluster.block));
    if (result != Ok && ordered) break;
  }
  return result;
}

FSResult CFileSystemBlockReaderCache::WriteBackInOrder(Clusters clusters) {
  if (!helper_) {
    // Eviction lists units by age, so they are sorted by block first. While appending, older units
    // are not enough: everything pending up to the last of them goes out. The list must not be
    // empty.
    std::ranges::sort(clusters.items, {}, &BDR_WriteBack::block);
    return WriteBack(GetIncrementalRecording() ? ListPending(clusters.items.back().block + 1)
                                               : std::move(clusters));
  }
  helper_->PrepareWriteBack(&clusters);
  for (const BDR_WriteBack& cluster : clusters) {
    Clusters group;
    cluster.unrecorded ? helper_->CollectEntries(cluster.block, &group)
                       : helper_->CollectPending(&group);
    // The unit itself comes last, after all that the helper wants written before it.
    group.Append(cluster);
    if (const FSResult result = WriteBack(std::move(group)); result != Ok) return result;
  }
  return Ok;
}

}  // namespace vorx
