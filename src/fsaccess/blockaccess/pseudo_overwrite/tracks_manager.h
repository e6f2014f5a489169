#pragma once

#include <list>

#include "fsaccess/blockaccess/block_cache.h"
#include "fsaccess/blockaccess/pseudo_overwrite/rewritten_clusters.h"
#include "vorx/helpers.h"

namespace vorx {

class CDriveFileSystemBlockWriter;

// The model of the open tracks of a pseudo-overwrite disc. It belongs to the writer. Until
// InitPOW() has succeeded it hands out none of its three faces.
class CVorxBAExtBDRPOWTracksManager final : public ExtensionImpl<IVorxBAExtBDRPOWTracksManager>,
                                            private IBDRPOWTracksManager,
                                            private IBDRPOWCacheHelper,
                                            private IBDRPOWUdfHelper {
 public:
  CVorxBAExtBDRPOWTracksManager(CDRDriver& driver, CDriveFileSystemBlockWriter& writer)
      : driver_(driver), writer_(writer) {}
  void* Destroy(uint32_t flags) override { return ExtensionImpl::Destroy(flags); }

  // False unless the disc is formatted for pseudo-overwrite and has an open track.
  bool InitPOW(uint32_t writing_unit);

  IBDRPOWTracksManager* GetTracksManager() override { return initialized_ ? this : nullptr; }
  IBDRPOWCacheHelper* GetCacheHelper() override { return initialized_ ? this : nullptr; }
  IBDRPOWUdfHelper* GetUdfHelper() override { return initialized_ ? this : nullptr; }

 private:
  using Track = BDR_ReservedTrack;
  using Extents = std::vector<BDR_Extent>;

  // tracks_manager.cpp: keeping up with the drive
  FSResult ReadOpenTracks();
  FSResult RefreshOpenTracks();
  FSResult RefreshIfNeeded() { return refresh_needed_ ? RefreshOpenTracks() : FSResult::Ok; }
  void Advance(Track& track, uint64_t next_writable);
  void RemoveClosedTracks();
  Track* FindTrack(uint64_t block);
  Track* FindTrackByNumber(uint32_t number);

  uint32_t GetOpenTrackCount() override;
  FSResult GetOpenTrack(uint32_t number, IBDR_OpenTrack** track) override;
  uint32_t GetOpenTracks(IVorxArray<IBDR_OpenTrack*>* tracks, uint32_t kinds) override;
  FSResult CloseTrack(uint32_t number) override;
  FSResult CloseAllTracks() override;
  FSResult Close(CloseFunction function, uint32_t number);

  // cache_helper.cpp
  uint32_t GetCacheUnit() override { return kClusterBlocks; }
  uint64_t GetNextWritable(uint64_t block, uint64_t* reserved_end,
                           uint64_t* free_after_mark) override;
  void OnCachedWrite(uint64_t first_block, uint64_t count) override;
  void OnUnitWritten(uint64_t first_block) override;
  uint32_t IsRecordedBlock(uint64_t block) override;
  void OnEntryStateChanged(uint64_t block, void* entry, uint32_t pending) override;
  void PrepareWriteBack(IVorxArray<BDR_WriteBack>* clusters) override;
  void CollectEntries(uint64_t block, IVorxArray<BDR_WriteBack>* clusters) override;
  void CollectPending(IVorxArray<BDR_WriteBack>* clusters) override;
  FSResult OnFlush() override;
  void OrderForWriting(IVorxArray<BDR_WriteRecord>* records) override;

  // allocation.cpp
  FSResult GetDataExtents(BDR_ExtentList* list, uint64_t* total, uint32_t use_holes) override;
  FSResult GetSpecialExtents(IVorxArray<BDR_Extent>* first, uint64_t* first_total,
                             IVorxArray<BDR_Extent>* second, uint64_t* second_total,
                             uint32_t use_holes) override;
  uint64_t GetFreeBlocks(uint32_t* unit) override;
  FSResult MarkExtentsUsed(IVorxArray<BDR_Extent>* extents) override;
  FSResult AllocateBlocks(uint32_t number, uint64_t count) override;
  FSResult FreeExtents(IVorxArray<BDR_Extent>* extents) override;
  void FreeExtentList(BDR_ExtentList* list) override;
  void FreeRange(uint64_t first, uint64_t last);
  // Of a track that may be null.
  static Extents GetFreeExtents(const Track* track, bool use_holes);
  Extents GetFreeDataExtents(bool use_holes) const;
  static uint64_t CountBlocks(const Extents& extents);

  // special_tracks.cpp
  FSResult SetReservation(uint32_t first_number, uint32_t second_number, uint32_t allocation_size,
                          uint16_t alignment_size, uint64_t reserve) override;
  FSResult ReleaseSpecialSpace(uint64_t required, uint64_t minimum, uint32_t alignment) override;
  FSResult ReserveSpecialTracks(uint64_t first_size, uint64_t second_size) override;
  // Makes a track of that kind of free blocks; with a length of 0 it reaches to their end.
  FSResult ReserveTrack(uint32_t kind, uint64_t start, uint64_t length);
  // Answers the new track behind the cut; null when the drive refuses.
  Track* Split(Track& track, uint64_t block);
  bool IsReplacedSpecialTrack(const Track& track) const;

  CDRDriver& driver_;
  CDriveFileSystemBlockWriter& writer_;
  bool initialized_ = false;
  bool refresh_needed_ = false;  // a rewrite has taken clusters from a track of the drive's choice
  bool closing_replaced_ = false;
  uint64_t allocation_size_ = kClusterBlocks;
  uint64_t alignment_size_ = kClusterBlocks;
  uint64_t reserve_ = 0;
  std::list<Track> tracks_;  // in the disc's order
  Track* first_special_ = nullptr;
  Track* second_special_ = nullptr;
  RewrittenClusters rewritten_;
};

}  // namespace vorx
