// The descriptors that lie outside the partition.
#pragma once

#include "modules/udf/writer/descriptor_writer.h"
#include "modules/udf/writer/file_structure.h"
#include "modules/udf/writer/volume_layout.h"

namespace vorx::udf {

// `index` counts from the start of a sequence and `location` from the start of the disc. A block
// beyond a sequence's last descriptor stays empty. The arguments must outlive the object.
class VolumeDescriptors {
 public:
  VolumeDescriptors(const DescriptorWriter& writer, const VolumeLayout& layout,
                    const FileStructure& files)
      : writer_(writer), options_(writer.options()), layout_(layout), files_(files) {}

  void FillRecognition(uint32_t index, Block block) const;
  void FillAnchor(uint32_t location, Block block) const;
  void FillSequence(uint32_t index, uint32_t location, Block block) const;
  void FillIntegrity(uint32_t index, uint32_t free_blocks, Block block) const;
  void FillSparingTable(uint32_t location, Block block) const;

  // The numbers of files and folders and the revisions, as namespace `counts` lays them out.
  void WriteCounts(uint8_t* field) const;

 private:
  // Each answers the size of what it wrote.
  size_t WritePrimaryVolume(Block block) const;
  size_t WriteVolumeInfo(Block block) const;
  size_t WritePartition(Block block) const;
  size_t WriteLogicalVolume(Block block) const;
  size_t WritePhysicalMap(uint8_t* map) const;
  size_t WriteUpperMap(uint8_t* map) const;
  size_t WriteNamedMap(uint8_t* map, std::string_view name) const;

  uint32_t MapCount() const;
  uint32_t SparingTableBytes() const;
  uint32_t InPartition(const BlockRun& run) const;

  const DescriptorWriter& writer_;
  const VolumeOptions& options_;
  const VolumeLayout& layout_;
  const FileStructure& files_;
};

}  // namespace vorx::udf
