// Space on a BD-R that is formatted for pseudo-overwrite, for file-system drivers. C++ only.
//
// Each open track takes new data only at its next writable block. A recorded block can be written
// again: the drive puts its cluster of 32 blocks at some track's next writable block and remaps the
// address. So a writer allocates its blocks here and writes them through the cache in any order.
//
// Results: NoDevice without a usable disc; NotSupported when there is too little room; OutOfRange
// for a bad argument or an unknown track; NotAvailable when the drive fails.
#pragma once

#include "vorx/block_access_extensions.h"

namespace vorx {

// An array that the caller owns and the library reads or fills.
template <typename T>
class IVorxArray {
 public:
  virtual uint32_t GetCount() const = 0;
  virtual T* GetData() = 0;
  virtual void Append(const T& item) = 0;
  virtual void Clear() = 0;

  T* begin() { return GetData(); }
  T* end() { return GetData() + GetCount(); }

 protected:
  ~IVorxArray() = default;
};

// The kinds of open tracks, as bits. A file system keeps its own structures in the special ones.
namespace bdr_track_kind {
inline constexpr uint32_t kUnassigned = 1;  // until SetReservation()
inline constexpr uint32_t kData = 2;
inline constexpr uint32_t kFirstSpecial = 4;
inline constexpr uint32_t kSecondSpecial = 8;
inline constexpr uint32_t kAny = 15;
}  // namespace bdr_track_kind

// It belongs to the manager, and is valid until the next operation of the manager or its access.
class IBDR_OpenTrack {
 public:
  virtual uint32_t GetKind() = 0;
  virtual uint32_t GetNumber() = 0;
  virtual uint64_t GetStart() = 0;
  virtual uint64_t GetLength() = 0;
  // The first block that has not been handed out.
  virtual uint64_t GetAllocationMark() = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IBDR_OpenTrack() = default;
};

struct BDR_Extent {
  uint32_t track_number;
  uint32_t reserved;
  uint64_t first_block;
  uint64_t block_count;
};
VORX_ASSERT_SIZE(BDR_Extent, 24);

class IBDRPOWTracksManager;

// Zero it before its first use; release it with FreeExtentList().
struct BDR_ExtentList {
  IBDRPOWTracksManager* owner;
  BDR_Extent* items;
  uint32_t count;
};
VORX_ASSERT_SIZE(BDR_ExtentList, 12);

class IBDRPOWTracksManager {
 public:
  virtual uint32_t GetOpenTrackCount() = 0;
  virtual FSResult GetOpenTrack(uint32_t number, IBDR_OpenTrack** track) = 0;
  // Replaces the array's content, and answers its new count.
  virtual uint32_t GetOpenTracks(IVorxArray<IBDR_OpenTrack*>* tracks, uint32_t kinds) = 0;

  // Names the special tracks (0 for none); all others become data tracks. The two sizes are
  // multiples of 32 blocks. `reserve` is held back from GetFreeBlocks().
  virtual FSResult SetReservation(uint32_t first_number, uint32_t second_number,
                                  uint32_t allocation_size, uint16_t alignment_size,
                                  uint64_t reserve) = 0;

  // These append the free end of each track, or with `use_holes` the freed ranges before it.
  virtual FSResult GetDataExtents(BDR_ExtentList* list, uint64_t* total, uint32_t use_holes) = 0;
  virtual FSResult GetSpecialExtents(IVorxArray<BDR_Extent>* first, uint64_t* first_total,
                                     IVorxArray<BDR_Extent>* second, uint64_t* second_total,
                                     uint32_t use_holes) = 0;
  // What is left after the cached rewrites and the reserve. A failure answers the number of its
  // FSResult and leaves `*unit`, which may be null, alone.
  virtual uint64_t GetFreeBlocks(uint32_t* unit) = 0;

  // Each extent lies before its track's allocation mark, or begins exactly there.
  virtual FSResult MarkExtentsUsed(IVorxArray<BDR_Extent>* extents) = 0;
  // Raises the track's allocation mark.
  virtual FSResult AllocateBlocks(uint32_t number, uint64_t count) = 0;
  // Cached clusters that hold nothing else are not written.
  virtual FSResult FreeExtents(IVorxArray<BDR_Extent>* extents) = 0;

  // Splits at least `required` free blocks off the special tracks, as data tracks of at least
  // `minimum` blocks.
  virtual FSResult ReleaseSpecialSpace(uint64_t required, uint64_t minimum, uint32_t alignment) = 0;
  // Makes new special tracks of at least these sizes (0 for none). The next Flush() closes those
  // that they replace.
  virtual FSResult ReserveSpecialTracks(uint64_t first_size, uint64_t second_size) = 0;

  // Both flush the access first. The second closes the session.
  virtual FSResult CloseTrack(uint32_t number) = 0;
  virtual FSResult CloseAllTracks() = 0;

  virtual void FreeExtentList(BDR_ExtentList* list) = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IBDRPOWTracksManager() = default;
};

// A cluster that the block cache has yet to write.
struct BDR_WriteBack {
  uint64_t block;
  uint32_t unrecorded;  // 1 when it lies at or behind its track's next writable block
  void* entry;          // the cache's own
};

// What the block cache and the manager tell each other.
class IBDRPOWCacheHelper {
 public:
  virtual uint32_t GetCacheUnit() = 0;
  // Of the open track that holds the block; kNoBlock, with the outputs unchanged, when there is
  // none. `reserved_end` gets its allocation mark, or kNoBlock when all of it is handed out. Either
  // pointer may be null.
  virtual uint64_t GetNextWritable(uint64_t block, uint64_t* reserved_end,
                                   uint64_t* free_after_mark) = 0;
  virtual void OnCachedWrite(uint64_t first_block, uint64_t count) = 0;
  virtual void OnUnitWritten(uint64_t first_block) = 0;
  virtual uint32_t IsRecordedBlock(uint64_t block) = 0;
  virtual void OnEntryStateChanged(uint64_t block, void* entry, uint32_t pending) = 0;
  // Marks the unrecorded clusters and puts them first; both groups ascend.
  virtual void PrepareWriteBack(IVorxArray<BDR_WriteBack>* clusters) = 0;
  // The unrecorded clusters that must be written before the block, and all of them.
  virtual void CollectEntries(uint64_t block, IVorxArray<BDR_WriteBack>* clusters) = 0;
  virtual void CollectPending(IVorxArray<BDR_WriteBack>* clusters) = 0;
  // Closes the special tracks that were replaced.
  virtual FSResult OnFlush() = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IBDRPOWCacheHelper() = default;
};

// A write that a file system has in mind. Only the block is read.
struct BDR_WriteRecord {
  uint8_t head[16];
  uint64_t block;
  uint8_t tail[16];
};
VORX_ASSERT_SIZE(BDR_WriteRecord, 40);

class IBDRPOWUdfHelper {
 public:
  // Puts the unrecorded blocks first; both groups ascend.
  virtual void OrderForWriting(IVorxArray<BDR_WriteRecord>* records) = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IBDRPOWUdfHelper() = default;
};

// The three are faces of the extension itself, which belongs to its access: never destroy them.
class IVorxBAExtBDRPOWTracksManager : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::BDRPOWTracksManager;

  virtual IBDRPOWTracksManager* GetTracksManager() = 0;
  virtual IBDRPOWCacheHelper* GetCacheHelper() = 0;
  virtual IBDRPOWUdfHelper* GetUdfHelper() = 0;

 protected:
  ~IVorxBAExtBDRPOWTracksManager() = default;
};

}  // namespace vorx
