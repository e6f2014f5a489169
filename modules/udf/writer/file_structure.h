// The blocks that describe the files: file set descriptor, file entries and folder contents.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "modules/udf/writer/descriptor_writer.h"
#include "modules/udf/writer/file_tree.h"

namespace vorx::udf {

// The blocks lie one after the other and are made when they are asked for, since there is one for
// every file. The tree must outlive the object; only the blocks of its runs may still change.
class FileStructure {
 public:
  FileStructure(const DescriptorWriter& writer, const FileTree& tree);

  uint64_t block_count() const { return block_count_; }
  uint32_t file_count() const { return static_cast<uint32_t>(tree_.size()) - folder_count_; }
  uint32_t folder_count() const { return folder_count_; }
  uint64_t next_unique_id() const { return UniqueId(static_cast<uint32_t>(tree_.size())); }

  // Both count from the start of the disc. Needed by all that follows.
  void SetPlace(uint32_t partition_start, uint32_t first_block);

  Allocation GetFileSet() const;
  uint32_t GetEntryBlock(uint32_t node) const;  // from the start of the disc
  // Whether a block is reached through the virtual partition, when the volume has one.
  bool IsVirtual(uint32_t index) const;
  void Fill(uint32_t index, Block block);

 private:
  // A node's blocks: its entry, those that continue the entry, and for a folder its contents.
  struct Place {
    uint32_t entry = 0;
    uint32_t contents = 0;
    uint64_t contents_bytes = 0;
  };

  static uint64_t UniqueId(uint32_t node);
  uint32_t NodeAt(uint32_t index) const;
  Address EntryAddress(uint32_t index) const;
  Address ContentsAddress(uint32_t index) const;

  AllocationForm FormOf(uint32_t node) const;
  void ListAllocations(uint32_t node, std::vector<Allocation>* allocations) const;
  uint32_t CountContinuations(uint32_t node);
  EntryFields GetEntryFields(uint32_t node) const;

  void FillFileSet(Block block) const;
  void FillEntry(uint32_t node, uint32_t part, Block block);
  void FillContents(uint32_t folder, uint32_t part, Block block);

  uint64_t MeasureContents(const TreeNode& folder) const;
  void BuildContents(uint32_t folder);
  size_t WriteIdentifier(uint32_t folder, size_t offset, uint32_t node, bool as_parent);

  const DescriptorWriter& writer_;
  const FileTree& tree_;
  std::vector<Place> places_;
  uint64_t block_count_ = 0;
  uint32_t folder_count_ = 0;
  uint32_t partition_start_ = 0;
  uint32_t first_block_ = 0;  // in the physical partition

  std::vector<Allocation> allocations_;  // room that is used again for every entry
  std::vector<uint8_t> contents_;
  uint32_t contents_folder_ = 0;
};

}  // namespace vorx::udf
