#pragma once

#include <list>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "contracts/file_system/block_access_forwarder.h"
#include "fsaccess/blockaccess/blocks.h"
#include "vorx/helpers.h"
#include "vorx/pseudo_overwrite.h"

namespace vorx {

// The base of the accesses that reach a medium themselves: it caches units of blocks, counted from
// the start of their track, in front of the subclass's ReadRaw() and WriteRaw().
//
// A unit whose write-back fails stays pending, and is tried again by the next Flush() or eviction.
// A subclass that writes must flush in its destructor.
class CFileSystemBlockReaderCache : public BlockAccessBase {
 public:
  static constexpr uint32_t kDefaultUnit = 32;
  static constexpr size_t kMaxEntries = 200;
  static constexpr size_t kEvictedAtOnce = 100;

  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  // Fails when blocks of the range cannot be written back; others that cannot are left to Flush().
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  // A range that does not lie within one track is written at once.
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult Flush() override { return WriteOut(); }

  // Flush() on the way to something else: it leaves its failures for Flush() to report again.
  virtual FSResult WriteOut();

  // Writes back what is pending and starts afresh, with the unit of the cache helper or of an
  // active incremental recording.
  FSResult InitCache();
  // Forgets the unit that begins at the block, without writing it.
  void Discard(uint64_t block);

  // As the base's; the cache helper goes with its extension.
  VorxPtr<IVorxFileSystemBlockAccessExtension> RemoveExtension(
      const IVorxFileSystemBlockAccessExtension* extension);

 protected:
  // `*done` is 0 when these are called.
  virtual FSResult ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done) = 0;
  virtual FSResult WriteRaw(const uint8_t* data, uint64_t first, uint64_t count,
                            uint64_t* done) = 0;
  // Copies what WriteRaw() still holds back of the unit that begins at the block, without touching
  // the medium. Answers the number of blocks.
  virtual uint64_t CopyHeldBack(uint64_t /*block*/, std::span<uint8_t> /*unit*/) { return 0; }

  IBDRPOWCacheHelper* cache_helper() const { return helper_; }
  // Before the first transfer.
  void SetCacheHelper(IBDRPOWCacheHelper* helper);
  // Null unless one is active.
  IVorxBAExtIncrementalRecording* GetIncrementalRecording();

 private:
  struct Entry {
    uint64_t block;
    uint64_t count;  // the blocks that were read or written: a write-back never goes beyond them
    uint32_t block_size;
    std::vector<uint8_t> data;  // a whole unit
  };
  using Entries = std::list<Entry>;
  using Clusters = VorxArray<BDR_WriteBack>;
  enum class Fill { FromMedium, WithoutReading };

  // The entry of the unit that holds the block, as the most recently used.
  FSResult GetCacheEntry(const VorxFSBlockTrackInfo& track, uint64_t block, Fill fill,
                         Entry*& entry);
  FSResult Evict();
  // A unit's memory: one that an evicted entry left, or a fresh one. Its bytes are whatever they
  // were; the caller fills what it uses.
  std::vector<uint8_t> TakeUnitMemory(size_t bytes);

  // Copies what falls into the entry, and answers how many blocks that is.
  uint64_t CopyInto(Entry& entry, const uint8_t* data, uint64_t first, uint64_t count) const;
  FSResult WriteToCache(const VorxFSBlockTrackInfo& track, const uint8_t* data, uint64_t first,
                        uint64_t count, uint64_t* done);
  void UpdateEntries(const uint8_t* data, uint64_t first, uint64_t count);
  FSResult CheckCachedPosition(uint64_t first, uint64_t count);
  FSResult PrepareDirectWrite(uint64_t first, uint64_t count);

  void SetPending(Entry& entry, bool pending);
  bool IsAnyPending(uint64_t first, uint64_t count) const;
  // The pending units that begin before the block.
  Clusters ListPending(uint64_t end = kNoBlock);
  FSResult WriteBack(uint64_t block);
  FSResult WriteBack(Clusters clusters);
  // With the units that the medium wants before them.
  FSResult WriteBackInOrder(Clusters clusters);

  IBDRPOWCacheHelper* helper_ = nullptr;
  uint64_t unit_ = kDefaultUnit;
  Entries entries_;  // the least recently used first
  std::map<uint64_t, Entries::iterator> by_block_;
  std::set<uint64_t> pending_;
  // Memory of evicted units, kept for the next ones: a long read replaces units all the time.
  std::vector<std::vector<uint8_t>> spare_units_;
};

}  // namespace vorx
