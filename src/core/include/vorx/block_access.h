// Block-wise access to a disc, an image file or a hard disk. C++ only.
//
// No object is locked inside; one thread uses one access at a time. Nothing throws.
#pragma once

#include "vorx/object.h"
#include "vorx/types.h"

namespace vorx {

// The result of block and file-system operations. Layers pass other values through unchanged.
enum class FSResult : int32_t {
  Ok = 0,
  ReadFailed = 3,  // also: the range leaves the track that holds its first block
  NoDevice = 4,    // no drive, no block size or no buffer
  NotADirectory = 5,
  NotSupported = 7,  // also: bad arguments, or writing to something read-only
  OutOfRange = 8,    // also: not found, or not allowed at this position
  WriteFailed = 9,
  NotAvailable = 10,  // a lock, a handle or an extension that is needed cannot be had
};

enum class TrackReadState : uint32_t { Normal = 0, AlternativeCommand = 1, Unreadable = 2 };

struct VorxFSBlockTrackInfo {
  uint32_t index;  // from 0
  uint32_t reserved;
  uint64_t first_block;
  uint64_t block_count;
  TrackReadState read_state;
  uint32_t block_size;  // bytes
};
VORX_ASSERT_SIZE(VorxFSBlockTrackInfo, 32);

enum class VorxFSBlockAccessExtensionsType : int32_t {
  DVDPRWFormat = 1,
  SectorMappingControl = 2,
  BlankAreaControl = 3,
  PartitionInfo = 5,
  UsedBlockMap = 6,
  SectorPatchControl = 7,
  DiskLock = 8,
  MediumCDStamp = 9,
  FragmentReservation = 10,
  SessionControl = 12,
  MediumInfo = 15,
  Layer0Info = 20,
  MediumInfo2 = 23,
  BDRPOWTracksManager = 27,
  IncrementalRecording = 28,
};

// An optional capability of a block access, which owns it. Every extension interface names its
// type as kType and adds its operations after these two.
class IVorxFileSystemBlockAccessExtension {
 public:
  virtual VorxFSBlockAccessExtensionsType GetType() const = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFileSystemBlockAccessExtension() = default;
};

class IVorxFileSystemBlockReader {
 public:
  virtual int32_t GetTrackCount() = 0;
  // A track's record stays valid until the track list changes.
  virtual const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) = 0;
  // The last track that holds the block; the first track when none does.
  virtual const VorxFSBlockTrackInfo* FindTrack(uint64_t block) = 0;
  // Reads through the cache. `*done` counts the blocks delivered, also on failure.
  virtual FSResult Read(void* buffer, uint64_t first_block, uint64_t count, uint64_t* done) = 0;
  // Writes back what the cache holds, then reads from the medium.
  virtual FSResult ReadDirect(void* buffer, uint64_t first_block, uint64_t count,
                              uint64_t* done) = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFileSystemBlockReader() = default;
};

class IVorxFileSystemBlockWriter : public IVorxFileSystemBlockReader {
 public:
  // May keep the blocks in the cache: only Flush() says that they have reached the medium.
  virtual FSResult Write(const void* data, uint64_t first_block, uint64_t count,
                         uint64_t* done) = 0;
  // Writes at once, and brings cached blocks up to date.
  virtual FSResult WriteDirect(const void* data, uint64_t first_block, uint64_t count,
                               uint64_t* done) = 0;
  virtual FSResult Flush() = 0;
  virtual int32_t GetReserved() { return 0; }

 protected:
  ~IVorxFileSystemBlockWriter() = default;
};

class IVorxFileSystemBlockAccess : public IVorxFileSystemBlockWriter {
 public:
  virtual int32_t GetExtensionCount() = 0;
  // Both answer null when there is no such extension.
  virtual IVorxFileSystemBlockAccessExtension* GetExtension(int32_t index) = 0;
  virtual IVorxFileSystemBlockAccessExtension* FindExtension(
      VorxFSBlockAccessExtensionsType type) = 0;

 protected:
  ~IVorxFileSystemBlockAccess() = default;
};

}  // namespace vorx
