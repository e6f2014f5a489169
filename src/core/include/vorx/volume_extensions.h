// What the single file systems tell of a volume or of the whole medium. C++ only.
#pragma once

#include "vorx/entry_extensions.h"

namespace vorx {

// The fields of an ISO 9660 volume descriptor (ECMA-119 8.4).
class IVorxFSVolumeExtDescriptorTexts : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeDescriptorTexts;

  virtual uint32_t GetVolumeSpaceSize() const = 0;  // blocks
  virtual uint32_t GetLogicalBlockSize() const = 0;
  virtual FSResult GetCreationTime(VorxFSTime* time) const = 0;
  virtual FSResult GetModificationTime(VorxFSTime* time) const = 0;
  virtual FSResult GetExpirationTime(VorxFSTime* time) const = 0;
  virtual FSResult GetEffectiveTime(VorxFSTime* time) const = 0;
  virtual const VORX_WCHAR* GetVolumeName() const = 0;
  virtual const VORX_WCHAR* GetSystem() const = 0;
  virtual const VORX_WCHAR* GetVolumeSet() const = 0;
  virtual const VORX_WCHAR* GetPublisher() const = 0;
  virtual const VORX_WCHAR* GetDataPreparer() const = 0;
  virtual const VORX_WCHAR* GetApplication() const = 0;
  virtual const VORX_WCHAR* GetCopyrightFile() const = 0;
  virtual const VORX_WCHAR* GetAbstractFile() const = 0;
  virtual const VORX_WCHAR* GetBibliographicFile() const = 0;

 protected:
  ~IVorxFSVolumeExtDescriptorTexts() = default;
};

// How well a volume keeps what it is given. Greater is better, so volumes can be compared.
class IVorxFSVolumeExtProperties : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeProperties;
  static constexpr uint32_t kAccuracyMask = 0x07;
  static constexpr uint32_t kHasDaylightHours = 0x08;  // see VorxFSTime
  static constexpr uint32_t kHasZoneHours = 0x10;

  virtual uint32_t GetFileNameProperty() const = 0;
  virtual uint32_t GetDateAccuracy() const = 0;
  virtual uint32_t GetFileSizeProperty() const = 0;
  virtual uint32_t GetVolumeRank() const = 0;

 protected:
  ~IVorxFSVolumeExtProperties() = default;
};

// Unlike other extensions, FindExtension() hands out a new one that the caller destroys.
class IVorxFSVolumeExtEntryTemplates : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeEntryTemplates;
  virtual IVorxFSEntryTemplate* CreateTemplate(uint32_t reserved) = 0;  // the caller destroys it
 protected:
  ~IVorxFSVolumeExtEntryTemplates() = default;
};

// The reserved-space allocation table of a video recorder's DVD.
class IVorxFSExtRSATV1 : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeRSATV1;

  virtual uint16_t GetVersion() const = 0;
  virtual uint64_t GetReservedStart() const = 0;
  virtual uint64_t GetReservedLength() const = 0;
  virtual uint8_t GetFlags() const = 0;
  virtual uint64_t GetTableBlock() const = 0;
  virtual uint32_t GetEntryCount() const = 0;
  virtual uint32_t GetEntry(uint32_t index) const = 0;  // 0 past the end
 protected:
  ~IVorxFSExtRSATV1() = default;
};

// The structures of a UDF volume. Addresses count from the start of the medium and lengths are in
// blocks. An index past the end, or a partition that does not exist, answers 0 or OutOfRange.
class IVorxFSVolumeExtUDF : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeUDF;
  enum class PartitionKind : uint32_t { Physical = 1, Virtual = 2, Sparable = 3, Metadata = 4 };

  virtual uint32_t GetDescriptorExtentCount() const = 0;
  virtual FSResult GetDescriptorExtent(uint32_t index, uint64_t* start, uint64_t* length) const = 0;
  virtual uint64_t GetFileSetBlock() const = 0;
  virtual uint64_t GetNextUniqueId() const = 0;
  virtual uint32_t GetIntegrityExtentCount() const = 0;
  virtual FSResult GetIntegrityExtent(uint32_t index, uint64_t* start, uint64_t* length) const = 0;
  virtual uint32_t GetSparingEntryCount() const = 0;
  virtual FSResult GetSparingEntry(uint32_t index, uint32_t* original, uint32_t* mapped) const = 0;
  virtual uint32_t GetMetadataExtentCount() const = 0;
  virtual FSResult GetMetadataExtent(uint32_t index, uint64_t* logical, uint64_t* start,
                                     uint64_t* length) const = 0;
  virtual FSResult GetPartitionStart(uint64_t* block) const = 0;
  virtual FSResult GetPartitionLength(uint32_t* blocks) const = 0;
  virtual uint32_t GetUnallocatedExtentCount() const = 0;
  virtual FSResult GetUnallocatedExtent(uint32_t index, uint64_t* start,
                                        uint64_t* length) const = 0;
  virtual uint32_t GetPartitionCount() const = 0;
  virtual uint32_t GetSpaceBitmapExtentCount(uint32_t partition) const = 0;
  virtual FSResult GetSpaceBitmapExtent(uint32_t partition, uint32_t index, uint64_t* start,
                                        uint64_t* length) const = 0;
  virtual uint32_t GetSpaceBitmapSize(uint32_t partition) const = 0;  // bytes
  // Copies as much as fits.
  virtual FSResult GetSpaceBitmap(uint32_t partition, void* buffer, uint32_t size) const = 0;
  virtual uint32_t GetFreedBitmapExtentCount(uint32_t partition) const = 0;
  virtual FSResult GetFreedBitmapExtent(uint32_t partition, uint32_t index, uint64_t* start,
                                        uint64_t* length) const = 0;
  virtual uint32_t GetFreedBitmapSize(uint32_t partition) const = 0;
  virtual FSResult GetFreedBitmap(uint32_t partition, void* buffer, uint32_t size) const = 0;
  // NotSupported without a virtual allocation table.
  virtual FSResult GetVatBlock(uint64_t* block) const = 0;
  virtual FSResult GetPartitionRecord(uint32_t partition, PartitionKind* kind,
                                      uint32_t* access_type) const = 0;
  virtual FSResult Reserved27(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved28(void*) { return FSResult::NotSupported; }

 protected:
  ~IVorxFSVolumeExtUDF() = default;
};

// Changes which blocks of a partition of a UDF volume are free, on the medium. The bitmap is as
// IVorxFSVolumeExtUDF answers it: bit k of byte k / 8, least significant first, set for a free
// block; `bits` is 8 times its size.
class IVorxFSVolumeExtSpaceBitmap : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeSpaceBitmap;

  // NotSupported for a partition without a bitmap on the medium, or for another number of bits.
  virtual FSResult SetFreedSpaceBitmap(uint32_t partition, uint32_t bits, const void* bitmap) = 0;

 protected:
  ~IVorxFSVolumeExtSpaceBitmap() = default;
};

// Lets the partition of a UDF volume take in the rest of the track that holds it, as free space,
// with a space bitmap of its own. The volume's IVorxFSVolumeExtUDF answers for the grown one.
class IVorxFSGrowFileSystem : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeGrow;

  // Ok also when there is nothing to take in.
  virtual FSResult GrowFileSystem() = 0;

 protected:
  ~IVorxFSGrowFileSystem() = default;
};

// Tells the driver of a video recorder's volume that the services work in HD DVD-VR's way.
class IVorxFSVolumeExtHdDvdRecording : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeHdDvdRecording;

  virtual FSResult SelectHDDVDVR(uint32_t on) = 0;  // 1 or 0

 protected:
  ~IVorxFSVolumeExtHdDvdRecording() = default;
};

// What a driver does to a video recorder's volume whose disc the drive has opened again, so that
// the volume can take in the room that the disc has gained.
class IVorxFSVolumeExtUnfinalize : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeUnfinalize;

  virtual FSResult UnfinalizeMedium() = 0;

 protected:
  ~IVorxFSVolumeExtUnfinalize() = default;
};

class IVorxFSVolumeExtUDF2 : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeUDF2;

  // Both stores and answers it: 0x10002 is 1.02, 0x20060 is 2.60.
  virtual uint32_t GetRevision(uint32_t* revision) const = 0;
  virtual FSResult GetMetadataFile(uint64_t* block, uint64_t* length) const = 0;
  virtual FSResult GetMetadataMirrorFile(uint64_t* block, uint64_t* length) const = 0;
  // The implementations that have written the volume: their identifiers and suffixes.
  virtual uint32_t GetEntryCount() const = 0;
  virtual FSResult GetEntryText(uint32_t index, const char** text) const = 0;
  virtual FSResult GetEntryValue(uint32_t index, uint32_t* value) const = 0;

 protected:
  ~IVorxFSVolumeExtUDF2() = default;
};

// Marks a volume whose disc carries a temporary video manager at its start, which a recorder can
// remove again to go on writing.
class IVorxFSVolumeExtTemporaryVmgi : public IVorxFileSystemVolumeExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VolumeTemporaryVmgi;

 protected:
  ~IVorxFSVolumeExtTemporaryVmgi() = default;
};

struct VorxVirtualSessionInfo {
  VorxFSTime time;
  const VORX_WCHAR* name;
  uint32_t first_block;
};

// The sessions of a rewritable disc that has a single track.
class IVorxFSExtVirtualMultisession : public IVorxFileSystemMediumExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::VirtualMultisession;

  virtual int32_t GetSessionCount() const = 0;
  // The driver's volumes are then those of that session.
  virtual FSResult SelectSession(int32_t index) = 0;
  virtual FSResult GetSessionInfo(int32_t index, VorxVirtualSessionInfo* info) const = 0;
  // Where a further session would begin.
  virtual uint32_t GetNextWritableBlock() const = 0;
  // The record that a further session carries on, so that the earlier ones stay listed.
  virtual uint32_t GetChunkSize() const = 0;
  virtual FSResult CopyChunk(void* buffer) const = 0;

 protected:
  ~IVorxFSExtVirtualMultisession() = default;
};

}  // namespace vorx
