// Volume extensions that hold their own values (see entry_snapshots.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "contracts/file_system/entry_snapshots.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx {

struct VolumeProperties {
  uint32_t file_names = 0;
  uint32_t date_accuracy = 0;
  uint32_t file_sizes = 0;
  uint32_t rank = 0;
};

class CCloneVorxFSVolumeExtProperties final : public ExtensionImpl<IVorxFSVolumeExtProperties> {
 public:
  explicit CCloneVorxFSVolumeExtProperties(VolumeProperties values) : values_(values) {}
  explicit CCloneVorxFSVolumeExtProperties(const IVorxFSVolumeExtProperties& source);

  uint32_t GetFileNameProperty() const override { return values_.file_names; }
  uint32_t GetDateAccuracy() const override { return values_.date_accuracy; }
  uint32_t GetFileSizeProperty() const override { return values_.file_sizes; }
  uint32_t GetVolumeRank() const override { return values_.rank; }

 private:
  VolumeProperties values_;
};

class CCloneVorxFSExtRSATV1 final : public ExtensionImpl<IVorxFSExtRSATV1> {
 public:
  explicit CCloneVorxFSExtRSATV1(const IVorxFSExtRSATV1& source);

  uint16_t GetVersion() const override { return version_; }
  uint64_t GetReservedStart() const override { return reserved_.start; }
  uint64_t GetReservedLength() const override { return reserved_.length; }
  uint8_t GetFlags() const override { return flags_; }
  uint64_t GetTableBlock() const override { return table_block_; }
  uint32_t GetEntryCount() const override { return static_cast<uint32_t>(entries_.size()); }
  uint32_t GetEntry(uint32_t i) const override { return i < entries_.size() ? entries_[i] : 0; }

 private:
  uint16_t version_;
  BlockExtent reserved_;
  uint8_t flags_;
  uint64_t table_block_;
  std::vector<uint32_t> entries_;
};

// What IVorxFSVolumeExtUDF answers.
struct UdfVolumeFacts {
  struct SparingEntry {
    uint32_t original = 0;
    uint32_t mapped = 0;
  };
  struct MetadataExtent {
    uint64_t logical = 0;
    BlockExtent blocks;
  };
  struct Bitmap {
    std::vector<BlockExtent> extents;
    std::vector<uint8_t> bytes;
  };
  struct Partition {
    IVorxFSVolumeExtUDF::PartitionKind kind = IVorxFSVolumeExtUDF::PartitionKind::Physical;
    uint32_t access_type = 0;
    Bitmap space;
    Bitmap freed;
  };

  std::vector<BlockExtent> descriptors;
  uint64_t file_set_block = 0;
  uint64_t next_unique_id = 0;
  std::vector<BlockExtent> integrity;
  std::vector<SparingEntry> sparing;
  std::vector<MetadataExtent> metadata;
  uint64_t partition_start = 0;
  uint32_t partition_length = 0;
  std::vector<BlockExtent> unallocated;
  std::vector<Partition> partitions;
  uint64_t vat_block = 0;
};

class CCloneVorxFSVolumeExtUDF final : public ExtensionImpl<IVorxFSVolumeExtUDF> {
 public:
  explicit CCloneVorxFSVolumeExtUDF(UdfVolumeFacts facts) : facts_(std::move(facts)) {}
  explicit CCloneVorxFSVolumeExtUDF(const IVorxFSVolumeExtUDF& source);

  // For a driver that changes the volume it describes.
  UdfVolumeFacts& facts() { return facts_; }

  uint32_t GetDescriptorExtentCount() const override { return Count(facts_.descriptors); }
  FSResult GetDescriptorExtent(uint32_t i, uint64_t* start, uint64_t* length) const override {
    return GetExtentOf(facts_.descriptors, i, start, length);
  }
  uint64_t GetFileSetBlock() const override { return facts_.file_set_block; }
  uint64_t GetNextUniqueId() const override { return facts_.next_unique_id; }
  uint32_t GetIntegrityExtentCount() const override { return Count(facts_.integrity); }
  FSResult GetIntegrityExtent(uint32_t i, uint64_t* start, uint64_t* length) const override {
    return GetExtentOf(facts_.integrity, i, start, length);
  }
  uint32_t GetSparingEntryCount() const override { return Count(facts_.sparing); }
  FSResult GetSparingEntry(uint32_t i, uint32_t* original, uint32_t* mapped) const override;
  uint32_t GetMetadataExtentCount() const override { return Count(facts_.metadata); }
  FSResult GetMetadataExtent(uint32_t i, uint64_t* logical, uint64_t* start,
                             uint64_t* length) const override;
  FSResult GetPartitionStart(uint64_t* block) const override;
  FSResult GetPartitionLength(uint32_t* blocks) const override;
  uint32_t GetUnallocatedExtentCount() const override { return Count(facts_.unallocated); }
  FSResult GetUnallocatedExtent(uint32_t i, uint64_t* start, uint64_t* length) const override {
    return GetExtentOf(facts_.unallocated, i, start, length);
  }
  uint32_t GetPartitionCount() const override { return Count(facts_.partitions); }
  uint32_t GetSpaceBitmapExtentCount(uint32_t p) const override {
    return Count(At(p).space.extents);
  }
  FSResult GetSpaceBitmapExtent(uint32_t p, uint32_t i, uint64_t* start,
                                uint64_t* length) const override {
    return GetExtentOf(At(p).space.extents, i, start, length);
  }
  uint32_t GetSpaceBitmapSize(uint32_t p) const override { return Count(At(p).space.bytes); }
  FSResult GetSpaceBitmap(uint32_t p, void* buffer, uint32_t size) const override {
    return CopyBitmap(p, At(p).space, buffer, size);
  }
  uint32_t GetFreedBitmapExtentCount(uint32_t p) const override {
    return Count(At(p).freed.extents);
  }
  FSResult GetFreedBitmapExtent(uint32_t p, uint32_t i, uint64_t* start,
                                uint64_t* length) const override {
    return GetExtentOf(At(p).freed.extents, i, start, length);
  }
  uint32_t GetFreedBitmapSize(uint32_t p) const override { return Count(At(p).freed.bytes); }
  FSResult GetFreedBitmap(uint32_t p, void* buffer, uint32_t size) const override {
    return CopyBitmap(p, At(p).freed, buffer, size);
  }
  FSResult GetVatBlock(uint64_t* block) const override;
  FSResult GetPartitionRecord(uint32_t p, PartitionKind* kind,
                              uint32_t* access_type) const override;

 private:
  template <typename T>
  static uint32_t Count(const std::vector<T>& list) {
    return static_cast<uint32_t>(list.size());
  }
  // An empty partition for an index past the end.
  const UdfVolumeFacts::Partition& At(uint32_t partition) const;
  FSResult CopyBitmap(uint32_t partition, const UdfVolumeFacts::Bitmap& bitmap, void* buffer,
                      uint32_t size) const;

  UdfVolumeFacts facts_;
};

// What IVorxFSVolumeExtUDF2 answers.
struct UdfRevisionFacts {
  template <typename T>
  struct Answer {
    FSResult result = FSResult::NotSupported;
    T value{};
  };
  struct Entry {
    Answer<std::string> text;
    Answer<uint32_t> value;
  };

  uint32_t revision = 0;
  Answer<BlockExtent> metadata_file;
  Answer<BlockExtent> metadata_mirror_file;
  std::vector<Entry> entries;
};

class CCloneVorxFSVolumeExtUDF2 final : public ExtensionImpl<IVorxFSVolumeExtUDF2> {
 public:
  explicit CCloneVorxFSVolumeExtUDF2(UdfRevisionFacts facts) : facts_(std::move(facts)) {}
  explicit CCloneVorxFSVolumeExtUDF2(const IVorxFSVolumeExtUDF2& source);

  uint32_t GetRevision(uint32_t* revision) const override { return *revision = facts_.revision; }
  FSResult GetMetadataFile(uint64_t* block, uint64_t* length) const override;
  FSResult GetMetadataMirrorFile(uint64_t* block, uint64_t* length) const override;
  uint32_t GetEntryCount() const override { return static_cast<uint32_t>(facts_.entries.size()); }
  FSResult GetEntryText(uint32_t index, const char** text) const override;
  FSResult GetEntryValue(uint32_t index, uint32_t* value) const override;

 private:
  UdfRevisionFacts facts_;
};

// Null for null, and for a kind that has no snapshot.
VorxPtr<IVorxFileSystemVolumeExtension> CloneVolumeExtension(
    const IVorxFileSystemVolumeExtension* source);

}  // namespace vorx
