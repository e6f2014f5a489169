// Where the fields of the UDF descriptors lie. Clause numbers are those of ECMA-167 (part/clause)
// and of OSTA's UDF 2.60.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorx::udf {

enum class TagId : uint16_t {
  SparingTable = 0,
  PrimaryVolume = 1,
  Anchor = 2,
  VolumePointer = 3,
  ImplementationUse = 4,
  Partition = 5,
  LogicalVolume = 6,
  UnallocatedSpace = 7,
  Terminator = 8,
  Integrity = 9,
  FileSet = 256,
  FileIdentifier = 257,
  AllocationExtent = 258,
  IndirectEntry = 259,
  FileEntry = 261,
  SpaceBitmap = 264,
  ExtendedFileEntry = 266,
};

// The values are the on-disc ones.
enum class Revision : uint16_t {
  V102 = 0x0102,
  V150 = 0x0150,
  V200 = 0x0200,
  V201 = 0x0201,
  V250 = 0x0250,
  V260 = 0x0260,
};

enum class PartitionKind { Physical, Virtual, Sparable, Metadata };

enum class AccessType : uint32_t { ReadOnly = 1, WriteOnce = 2, Overwritable = 4 };

enum class FileType : uint8_t {
  Unspecified = 0,  // also the allocation table of UDF 1.50
  Folder = 4,
  File = 5,
  SymbolicLink = 12,
  AllocationTable = 248,
  RealTimeFile = 249,
  Metadata = 250,
  MetadataMirror = 251,
  MetadataBitmap = 252,
};

// How a file entry says where its data is (4/14.6.8).
enum class AllocationForm : uint16_t { Short = 0, Long = 1, Extended = 2, Embedded = 3 };

// The top two bits of an allocation descriptor's length (4/14.14.1.1).
enum class ExtentType : uint32_t { Recorded = 0, Allocated = 1, Unallocated = 2, Continuation = 3 };

inline constexpr size_t kTagCrcLength = 10;  // 3/7.2

// The size of most volume descriptors, whatever the size of a block.
inline constexpr size_t kDescriptorSize = 512;

namespace entity {  // UDF 6.1
inline constexpr std::string_view kDomain = "*OSTA UDF Compliant";
inline constexpr std::string_view kVolumeInfo = "*UDF LV Info";
inline constexpr std::string_view kVirtualPartition = "*UDF Virtual Partition";
inline constexpr std::string_view kSparablePartition = "*UDF Sparable Partition";
inline constexpr std::string_view kMetadataPartition = "*UDF Metadata Partition";
inline constexpr std::string_view kAllocationTable = "*UDF Virtual Alloc Tbl";
inline constexpr std::string_view kSparingTable = "*UDF Sparing Table";
inline constexpr size_t kIdentifier = 1, kIdentifierSize = 23, kSuffix = 24, kSize = 32;
}  // namespace entity

namespace recognition {  // 2/9.1
inline constexpr uint32_t kFirstBlock = 16;
inline constexpr size_t kIdentifier = 1, kVersion = 6;
}  // namespace recognition

// Every descriptor of a volume descriptor sequence but the terminator has this field.
inline constexpr size_t kSequenceNumber = 16;

namespace primary_volume {  // 3/10.1
inline constexpr size_t kIdentifier = 24, kIdentifierSize = 32, kVolumeNumber = 56,
                        kMaxVolumeNumber = 58, kInterchangeLevel = 60, kMaxInterchangeLevel = 62,
                        kCharacterSets = 64, kMaxCharacterSets = 68, kSetIdentifier = 72,
                        kSetIdentifierSize = 128, kCharacterSet = 200,
                        kExplanatoryCharacterSet = 264, kApplication = 344, kRecorded = 376,
                        kImplementation = 388;
}

namespace anchor {  // 3/10.2
inline constexpr size_t kMainSequence = 16, kReserveSequence = 24;
// Where a volume that is still being recorded may have its only anchor (UDF 6.11.2).
inline constexpr uint32_t kInterimBlock = 512;
}  // namespace anchor

namespace volume_pointer {  // 3/10.3
inline constexpr size_t kNextSequence = 20;
}

namespace volume_info {  // 3/10.4, UDF 2.2.7
inline constexpr size_t kEntity = 20, kCharacterSet = 52, kLabel = 116, kImplementation = 352;
}

namespace partition {  // 3/10.5, 4/14.3
inline constexpr size_t kFlags = 20, kNumber = 22, kContents = 24, kUnallocatedBitmap = 64,
                        kFreedBitmap = 88, kAccessType = 184, kStart = 188, kLength = 192,
                        kImplementation = 196;
inline constexpr uint16_t kAllocated = 1;
}  // namespace partition

inline constexpr size_t kLabelSize = 128;

namespace logical_volume {  // 3/10.6
inline constexpr size_t kCharacterSet = 20, kLabel = 84, kBlockSize = 212, kDomain = 216,
                        kFileSet = 248, kMapBytes = 264, kMapCount = 268, kImplementation = 272,
                        kIntegritySequence = 432, kMaps = 440;
}

namespace partition_map {  // 3/10.7
inline constexpr size_t kType = 0, kLength = 1;
inline constexpr uint8_t kPlainType = 1, kPlainSize = 6, kNamedType = 2, kNamedSize = 64;
inline constexpr size_t kPlainVolume = 2, kPlainPartition = 4;
inline constexpr size_t kEntity = 4, kVolume = 36, kPartition = 38;
// UDF 2.2.9
inline constexpr size_t kPacketLength = 40, kTableCount = 42, kTableSize = 44, kTables = 48;
inline constexpr size_t kMaxTables = 4;
// UDF 2.2.10
inline constexpr size_t kMetadataFile = 40, kMirrorFile = 44, kBitmapFile = 48,
                        kAllocationUnit = 52, kAlignmentUnit = 56, kFlags = 58;
inline constexpr uint8_t kMirrorIsCopy = 1;
inline constexpr uint32_t kNoFile = 0xFFFFFFFF;
}  // namespace partition_map

namespace unallocated_space {  // 3/10.8
inline constexpr size_t kRunCount = 20, kSize = 24;
}

namespace integrity {  // 3/10.10, UDF 2.2.6
inline constexpr size_t kRecorded = 16, kType = 28, kNextExtent = 32, kNextUniqueId = 40,
                        kPartitionCount = 72, kUseLength = 76, kTables = 80;
inline constexpr uint32_t kOpen = 0, kClosed = 1;
// From the end of the two tables: an entity, then the counts.
inline constexpr size_t kUseCounts = 32, kUseSize = 46;
}  // namespace integrity

// The part that the integrity descriptor and the allocation table have in common.
namespace counts {
inline constexpr size_t kFiles = 0, kFolders = 4, kMinReadRevision = 8, kMinWriteRevision = 10,
                        kMaxWriteRevision = 12;
}

namespace sparing_table {  // UDF 2.2.12
inline constexpr size_t kEntity = 16, kEntryCount = 48, kSequence = 52, kEntries = 56;
inline constexpr size_t kOriginal = 0, kMapped = 4, kEntrySize = 8;
inline constexpr uint32_t kFirstSpecial = 0xFFFFFFF0, kAvailable = 0xFFFFFFFF;
}  // namespace sparing_table

namespace allocation_table {  // UDF 2.2.11
inline constexpr size_t kEntrySize = 4;
inline constexpr uint32_t kUnused = 0xFFFFFFFF;
// From UDF 2.00 on, a header comes before the entries.
inline constexpr size_t kHeaderLength = 0, kLabel = 4, kPrevious = 132, kCounts = 136,
                        kHeaderSize = 152;
// In UDF 1.50, an entity and the place of the previous table follow them.
inline constexpr size_t kTrailerPrevious = 32, kTrailerSize = 36;
}  // namespace allocation_table

namespace file_set {  // 4/14.1
inline constexpr size_t kRecorded = 16, kInterchangeLevel = 28, kMaxInterchangeLevel = 30,
                        kCharacterSets = 32, kMaxCharacterSets = 36, kLabelCharacterSet = 48,
                        kLabel = 112, kCharacterSet = 240, kIdentifier = 304, kIdentifierSize = 32,
                        kRoot = 400, kDomain = 416;
}

namespace file_identifier {  // 4/14.4
inline constexpr size_t kVersion = 16, kCharacteristics = 18, kNameLength = 19, kEntry = 20,
                        kUniqueId = 32, kUseLength = 36, kUse = 38;
inline constexpr uint8_t kHidden = 0x01, kFolder = 0x02, kDeleted = 0x04, kParent = 0x08;
inline constexpr size_t kMaxNameBytes = 255;

constexpr size_t Size(size_t use_length, size_t name_length) {
  return (kUse + use_length + name_length + 3) / 4 * 4;
}
}  // namespace file_identifier

namespace allocation_extent {  // 4/14.5
inline constexpr size_t kLength = 20, kDescriptors = 24;
}

namespace indirect_entry {  // 4/14.7
inline constexpr size_t kTarget = 36;
}

namespace file_entry {  // 4/14.6, 4/14.9, 4/14.17
inline constexpr size_t kStrategy = 20, kMaxEntries = 24, kFileType = 27, kFlags = 34, kUser = 36,
                        kGroup = 40, kPermissions = 44, kLinkCount = 48, kSize = 56;
inline constexpr uint16_t kSingleEntryStrategy = 4, kChainedStrategy = 4096;
inline constexpr uint16_t kFormMask = 0x0007, kSystem = 0x0400;
inline constexpr uint32_t kNoOwner = 0xFFFFFFFF;

// The fields that lie differently in the two kinds of entry; 0 for one that a kind lacks.
struct Layout {
  TagId tag;
  size_t object_size, recorded_blocks, accessed, modified, created, attributes_changed, checkpoint,
      implementation, unique_id, attributes_length, descriptors_length, attributes;
};
inline constexpr Layout kPlain{
    TagId::FileEntry, 0, 64, 72, 84, 0, 96, 108, 128, 160, 168, 172, 176};
inline constexpr Layout kExtended{
    TagId::ExtendedFileEntry, 64, 72, 80, 92, 104, 116, 128, 168, 200, 208, 212, 216};
}  // namespace file_entry

namespace space_bitmap {  // 4/14.12: a set bit is a free block
inline constexpr size_t kBitCount = 16, kByteCount = 20, kBits = 24;
}

}  // namespace vorx::udf
