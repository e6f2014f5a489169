#pragma once

#include <map>

#include "contracts/drive/drive_driver.h"
#include "vorx/pseudo_overwrite.h"

namespace vorx {

inline constexpr uint32_t kClusterBlocks = 32;

// A track of a pseudo-overwrite disc that can still be written:
//
//   start        next_writable            mark          end
//     | recorded      | handed out, or holes |   free    |
struct BDR_ReservedTrack final : IBDR_OpenTrack {
  uint32_t GetKind() override { return kind; }
  uint32_t GetNumber() override { return number; }
  uint64_t GetStart() override { return start; }
  uint64_t GetLength() override { return end - start; }
  uint64_t GetAllocationMark() override { return mark; }
  void* Destroy(uint32_t) override { return nullptr; }  // only its manager ends it

  bool Contains(uint64_t block) const { return block >= start && block < end; }
  bool IsOpen() const { return Contains(next_writable); }

  // Ranges are from `first` below `last`. A hole that reaches the mark lowers it instead.
  void AddHole(uint64_t first, uint64_t last);
  void SubtractFromHoles(uint64_t first, uint64_t last);
  // The drive has recorded everything before the block.
  void AdvanceTo(uint64_t block);

  uint32_t kind = bdr_track_kind::kUnassigned;
  uint32_t number = 0;
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t next_writable = kNoBlock;
  uint64_t mark = 0;
  std::map<uint64_t, uint64_t> holes;  // the end of each by its start; they never touch
  std::map<uint64_t, void*> pending;   // the cache's entries that wait for this track, by block
};

// Asks the drive. The number stays 0 when it names no such track.
FSResult ReadTrackRecord(CDRDriver& driver, uint32_t number, TrackAddressing addressing,
                         BDR_ReservedTrack& track);

}  // namespace vorx
