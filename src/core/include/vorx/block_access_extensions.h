// The optional capabilities of a block access; see FindExtension(). C++ only.
//
// Those that close or reserve something first write what the access still holds, and fail when it
// cannot be written.
#pragma once

#include "vorx/block_access.h"

namespace vorx {

// A block number that is unknown, or does not exist.
inline constexpr uint64_t kNoBlock = ~uint64_t{0};

// DVD+RW, which is formatted in the background.
class IVorxBAExtDVDPRWFormat : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::DVDPRWFormat;

  enum class State : uint32_t { Unformatted = 0, Suspended = 1, Running = 2, Complete = 3 };
  // Any other value starts the format.
  enum class Step : int32_t {
    Start = 0,
    QuickStart = 1,
    Resume = 2,
    Suspend = 3,
    SuspendPadded = 4,  // so that players can read the disc
  };

  // Either pointer may be null.
  virtual bool GetFormatState(State* state, uint32_t* percent) = 0;
  virtual bool Format(Step step) = 0;

 protected:
  ~IVorxBAExtDVDPRWFormat() = default;
};

// A layer whose blocks lie elsewhere on the medium.
class IVorxBAExtSectorMappingControl : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::SectorMappingControl;

  // Both translate even while mapping is off. A block without a place maps to 0.
  virtual uint64_t MapToMedium(uint64_t block) = 0;
  virtual uint64_t MapFromMedium(uint64_t block) = 0;
  virtual bool IsMappingActive() = 0;
  // True when that changed something.
  virtual bool SetMappingEnabled(int32_t enabled) = 0;

 protected:
  ~IVorxBAExtSectorMappingControl() = default;
};

class IVorxBAExtBlankAreaControl : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::BlankAreaControl;

  // The first block of the room that was never recorded. kNoBlock on failure.
  virtual uint64_t GetNextWritableBlock() = 0;
  // The blocks that the medium holds when empty. kNoBlock on failure.
  virtual uint64_t GetCapacity() = 0;
  // The blocks that can be recorded in all; of a closed disc, those that are. 0 on failure.
  virtual uint32_t GetCapacityFirstValue() = 0;

 protected:
  ~IVorxBAExtBlankAreaControl() = default;
};

// Blocks in memory that reads see in place of the medium's. Destroy() ends the whole layer.
class IVorxBAExtSectorPatchControl : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::SectorPatchControl;

  // This and SetPatch() answer non-zero for success.
  virtual int32_t ClearPatches() = 0;
  virtual void SetPatchingEnabled(int32_t enabled) = 0;
  virtual int32_t IsPatchingEnabled() = 0;
  // Copies one block; null removes the patch.
  virtual int32_t SetPatch(uint64_t block, const void* data) = 0;
  virtual bool HasPatch(uint64_t block) = 0;

 protected:
  ~IVorxBAExtSectorPatchControl() = default;
};

enum class VorxCloseMode : int32_t {
  Session = 0,     // the disc stays open
  DiscPadded = 1,  // for good, and to the radius that old players need
  Disc = 2,        // for good
};

class IVorxBAExtSessionControl : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::SessionControl;

  virtual FSResult CloseSession(VorxCloseMode mode) = 0;
  virtual FSResult Reserved1(intptr_t) { return FSResult::NotSupported; }
  virtual FSResult Reserved2(intptr_t) { return FSResult::NotSupported; }

 protected:
  ~IVorxBAExtSessionControl() = default;
};

// A track of a sequential DVD.
struct VorxFragmentInfo {
  static constexpr uint32_t kReserved = 0x01;
  static constexpr uint32_t kBlank = 0x02;

  uint64_t first_block;
  uint64_t end_block;
  uint64_t block_count;
  uint32_t number;
  uint32_t session;
  uint32_t flags;
  uint32_t reserved;
};
VORX_ASSERT_SIZE(VorxFragmentInfo, 40);

class IFragmentInfoSet {
 public:
  virtual void* Destroy(uint32_t flags) = 0;
  virtual int32_t GetCount() = 0;
  // Null for an index that is not below the count.
  virtual const VorxFragmentInfo* GetAt(int32_t index) = 0;

 protected:
  ~IFragmentInfoSet() = default;
};

// Leaves room on a sequential DVD for what is written later.
class IVorxBAExtFragmentReservation : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::FragmentReservation;

  // The room behind the last fragment must be untouched: close a fragment that was begun there.
  virtual FSResult ReserveFragment(uint32_t blocks, uint32_t reserved, uint64_t* first_block) = 0;
  virtual FSResult CloseFragment(uint64_t first_block) = 0;
  // How many fragments may be reserved at a time on any medium.
  virtual int32_t GetMaxOpenFragments() = 0;
  // Those that were reserved.
  virtual int32_t CountOpenFragments() = 0;
  // The caller destroys the set. Null without a readable disc.
  virtual IFragmentInfoSet* GetFragments() = 0;
  virtual FSResult CloseSessionAndFragments(VorxCloseMode mode) = 0;

 protected:
  ~IVorxBAExtFragmentReservation() = default;
};

enum class VorxMediumTypeSpecifier : uint32_t {
  None = 0,

  CdR = 0x00000001,
  CdRw = 0x00000002,
  CdRom = 0x00000003,

  BdRom = 0x00080000,
  BdR = 0x00080001,
  BdRe = 0x00080002,
  BdRDualLayer = 0x00080003,
  BdReDualLayer = 0x00080004,

  HdDvdRom = 0x00800000,
  HdDvdR = 0x00800001,
  HdDvdRw = 0x00800002,
  HdDvdRam = 0x00800003,
  HdDvdRDualLayer = 0x00800004,

  DvdMinusR = 0x08000000,
  DvdMinusRw = 0x08000001,
  DvdPlusR = 0x08000002,
  DvdPlusRw = 0x08000003,
  DvdRam = 0x08000004,
  DvdRom = 0x08000005,
  DvdPlusRDualLayer = 0x08000006,
  DvdMinusRDualLayer = 0x08000007,

  // Groups; see ExpandMediumType().
  AnyDvd = 0x80000000,
  RecordableDvd = 0x80000001,
  AnyCd = 0x80000002,
  RecordableCd = 0x80000003,
  AnyBd = 0x80000004,
  RecordableBd = 0x80000005,
  AnyHdDvd = 0x80000006,
  RecordableHdDvd = 0x80000007,
};

enum class VorxMediumFeatureSpecifier : uint32_t {
  None = 0,
  Writable = 1,
  Rewritable = 2,
  Overwritable = 3,
  SequentialDvdRw = 5,
  Closed = 9,  // finalized or pressed
};

// Takes a list of specifiers that ends in None and is valid during the call only.
template <typename Specifier>
class IVorxMediumSetReceiver {
 public:
  virtual void* Destroy(uint32_t flags) = 0;
  virtual void Receive(const Specifier* list) = 0;

 protected:
  ~IVorxMediumSetReceiver() = default;
};

class IVorxBAExtMediumInfo : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::MediumInfo;

  virtual void GetMediumFeatures(IVorxMediumSetReceiver<VorxMediumFeatureSpecifier>* receiver) = 0;
  virtual VorxMediumTypeSpecifier GetMediumType() = 0;
  // The media that a group stands for; any other specifier stands for itself.
  virtual void ExpandMediumType(VorxMediumTypeSpecifier type,
                                IVorxMediumSetReceiver<VorxMediumTypeSpecifier>* receiver) = 0;

 protected:
  ~IVorxBAExtMediumInfo() = default;
};

class IVorxBAExtMediumInfo2 : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::MediumInfo2;

  // The number of layers; 0 when it is unknown.
  virtual uint32_t GetMediumAttribute() = 0;
  // Groups are not expanded.
  virtual bool IsMediumType(VorxMediumTypeSpecifier type) = 0;

 protected:
  ~IVorxBAExtMediumInfo2() = default;
};

class IVorxBAExtLayer0Info : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::Layer0Info;

  // The last block of the first layer; the capacity when there is only one.
  virtual FSResult GetLayer0Size(uint64_t* blocks) = 0;

 protected:
  ~IVorxBAExtLayer0Info() = default;
};

// Appending to a DVD+R through the cache. The last track grows with every write.
class IVorxBAExtIncrementalRecording : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::IncrementalRecording;

  virtual bool Start() = 0;
  virtual bool IsActive() = 0;
  // kNoBlock for unknown.
  virtual void SetNextWritable(uint64_t block) = 0;
  // Moves a block that can no longer be written up to the first that can. Flushing, and reading
  // from the disc, fill up the unit that was begun. False when the disc takes no more.
  virtual bool AdjustWritePosition(uint64_t* block) = 0;
  // In blocks.
  virtual uint64_t GetUnit() = 0;
  // Lets the current track reach to the block before `end`. False when there is no such room.
  virtual bool SetTrackEnd(uint64_t end) = 0;

 protected:
  ~IVorxBAExtIncrementalRecording() = default;
};

// One partition of a hard disk, as the disk's PartitionInfo lists it. It belongs to the extension.
class IVorxHDPartition {
 public:
  // The name of its volume, whose first character is its drive letter ("C:"); empty when it has
  // none. `reserved` is -1.
  virtual const VORX_WCHAR* GetName(int32_t reserved) = 0;
  // The access's own word for the partition, which a backup keeps.
  virtual uint32_t GetValue() = 0;
  virtual uint32_t GetReserved1() = 0;
  virtual uint8_t GetType() = 0;  // the type byte of the partition table
  static constexpr uint32_t kFlag0 = 1;
  static constexpr uint32_t kFlag1 = 2;
  virtual uint32_t GetFlags() = 0;
  // The access's own byte for the partition, which a backup keeps.
  virtual uint8_t GetByteValue() = 0;
  virtual uint32_t GetReserved2() = 0;
  // Its first block and its block count.
  virtual const VorxFSBlockTrackInfo* GetTrackInfo() = 0;

 protected:
  ~IVorxHDPartition() = default;
};

// The partitions and the geometry of a hard disk.
class IVorxBAExtPartitionInfo : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::PartitionInfo;

  // The ways to count the partitions.
  static constexpr int32_t kAsTracks = 0;  // as the access's tracks, which may hold volumes
  static constexpr int32_t kInTables = 2;  // every entry of the disk's partition tables, in order
  virtual int32_t GetPartitionCount(int32_t listing) = 0;
  // Null for an index beyond the count.
  virtual IVorxHDPartition* GetPartition(int32_t index, int32_t listing) = 0;
  // False when the disk has none.
  virtual bool GetGeometry(uint64_t* cylinders, uint64_t* heads, uint64_t* sectors_per_track) = 0;
  virtual uint64_t GetTotalBlocks() = 0;
  // False when the cylinders of GetGeometry() are a cap, and the block count tells the truth.
  virtual bool IsGeometryExact() = 0;

 protected:
  ~IVorxBAExtPartitionInfo() = default;
};

// The blocks of a hard disk that its file systems use.
class IVorxBAExtUsedBlockMap : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::UsedBlockMap;
  static constexpr uint64_t kMostRunBlocks = 65535;  // a longer stretch is several runs

  // The first run of consecutive used blocks from `from` to `last`, both included: its first and
  // last block and its length. OutOfRange when there is none.
  virtual FSResult NextRun(uint64_t from, uint64_t last, uint64_t* run_first, uint64_t* run_last,
                           uint64_t* length) = 0;
  // Walks from `first` towards `last` until `limit` used blocks are found. Answers them, the runs
  // that NextRun() gives for them, and the last block walked, which is not before `first`.
  virtual FSResult CountUsed(uint64_t first, uint64_t last, uint64_t limit, uint64_t* used,
                             uint64_t* runs, uint64_t* last_walked) = 0;

 protected:
  ~IVorxBAExtUsedBlockMap() = default;
};

// Keeps everybody else off a whole hard disk.
class IVorxBAExtDiskLock : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::DiskLock;

  // `lock` 1 locks, 0 unlocks. False when refused.
  virtual bool Lock(int32_t lock) = 0;

 protected:
  ~IVorxBAExtDiskLock() = default;
};

}  // namespace vorx
