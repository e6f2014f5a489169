// A volume whose partitions are ready to be read.
#pragma once

#include <memory>
#include <string>

#include "modules/udf/reader/address_space.h"

namespace vorx::udf {

class LogicalVolume {
 public:
  // Null when `medium.track()` holds no readable volume. The medium must outlive the result.
  static std::unique_ptr<LogicalVolume> Open(const fsdriver::Medium& medium);

  explicit LogicalVolume(VolumeRecords records)
      : records_(std::move(records)), space_(records_.sectors) {}

  const VolumeRecords& records() const { return records_; }
  const AddressSpace& space() const { return space_; }
  const std::u16string& label() const { return label_; }
  Address file_set() const;
  Address root() const { return root_; }
  Revision revision() const;
  // The partition that file data lie in.
  const PartitionRecord& data_partition() const;

  // The bits of a space bitmap; empty when it cannot be read.
  Bytes ReadBitmap(const Allocation& bitmap) const;

 private:
  bool LoadMaps();
  bool AddMap(ByteView bytes);
  bool LoadUpperMap(ByteView bytes, PartitionMap* map);
  bool LoadSparingTable(ByteView bytes, PartitionMap* map) const;
  bool LoadAllocationTable(PartitionMap* map);
  bool ParseAllocationTable(const StoredEntry& entry, PartitionMap* map);
  MetadataFile LoadMetadataFile(Address address, FileType type) const;
  bool LoadFileSet();

  VolumeRecords records_;
  AddressSpace space_;
  std::u16string label_;
  Address root_;
};

}  // namespace vorx::udf
