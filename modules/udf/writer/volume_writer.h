// Makes the structures of a UDF volume around file data that someone else places and writes.
#pragma once

#include <functional>
#include <vector>

#include "modules/udf/writer/descriptor_writer.h"
#include "modules/udf/writer/file_structure.h"
#include "modules/udf/writer/volume_descriptors.h"
#include "modules/udf/writer/volume_layout.h"

namespace vorx::udf {

// Blocks of the volume, and what makes the one with a given index among them.
struct Region {
  BlockRun blocks;
  std::function<void(uint32_t index, Block block)> fill;
};

// Construct it, give the tree's runs their blocks, and call Finish(). The tree must outlive the
// writer, and the writer its regions.
class VolumeWriter {
 public:
  VolumeWriter(VolumeOptions options, const SessionPlace& session, const FileTree& tree);
  VolumeWriter(const VolumeWriter&) = delete;
  VolumeWriter& operator=(const VolumeWriter&) = delete;

  // Places the remaining structures, and answers all regions.
  std::vector<Region> Finish(const TailPlace& place);

  const VolumeLayout& layout() const { return layout_; }
  const FileStructure& files() const { return files_; }

 private:
  void AddVolumeRegions(std::vector<Region>* regions);
  void AddFileRegions(std::vector<Region>* regions);
  void AddTrailerRegions(std::vector<Region>* regions);

  Region SequenceRegion(BlockRun run, uint64_t moves_down_by);
  Region AnchorRegion(uint64_t block);
  // The entry of one of the volume's own files, whose data are `bytes` from `data.first` on.
  Region EntryRegion(BlockRun entry, FileType type, BlockRun data, uint64_t bytes);

  std::vector<uint8_t> MakeSpaceBitmap();
  std::vector<uint8_t> MakeMetadataBitmap() const;
  std::vector<uint8_t> MakeAllocationTable() const;
  uint32_t InPartition(uint64_t block) const;

  DescriptorWriter writer_;
  const FileTree& tree_;
  FileStructure files_;
  VolumeLayout layout_;
  VolumeDescriptors descriptors_;
  uint32_t free_blocks_ = 0;
};

}  // namespace vorx::udf
