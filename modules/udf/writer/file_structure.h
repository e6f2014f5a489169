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
  // The blocks of a folder's contents, which follow its entry and the blocks that continue it.
  struct Contents {
    uint32_t folder = 0;
    uint32_t first = 0;
    uint64_t bytes = 0;
  };

  static uint64_t UniqueId(uint32_t node);
  uint32_t NodeAt(uint32_t index) const;
  uint32_t NodeOfBlock(uint32_t index);
  bool Holds(uint32_t node, uint32_t index) const;
  // Those of a folder; nothing for a file.
  Contents ContentsOf(uint32_t node) const;
  // The block behind a node's entry and the blocks that continue it.
  uint32_t EntryEnd(uint32_t node) const;
  Address EntryAddress(uint32_t index) const;
  Address ContentsAddress(uint32_t index) const;

  AllocationForm FormOf(uint32_t node) const;
  void ListAllocations(uint32_t node, const DataRuns& runs,
                       std::vector<Allocation>* allocations) const;
  uint64_t CountAllocations(uint32_t node) const;
  uint32_t CountContinuations(uint32_t node) const;
  EntryFields GetEntryFields(uint32_t node, const DataRuns& runs) const;

  void FillFileSet(Block block) const;
  void FillEntry(uint32_t node, uint32_t part, Block block);
  void FillContents(uint32_t folder, uint32_t part, Block block);

  uint64_t MeasureContents(uint32_t folder) const;
  void StartContents(uint32_t folder);
  void WriteContentsBlock();
  void NextContentsBlock();
  // At `offset` in the contents that are being made; answers its size.
  size_t WriteIdentifier(uint64_t offset, uint32_t node, bool as_parent);

  const DescriptorWriter& writer_;
  const FileTree& tree_;
  std::vector<uint32_t> entries_;          // each node's first block
  std::vector<Contents> contents_places_;  // in the order of the folders
  uint64_t block_count_ = 0;
  uint32_t folder_count_ = 0;
  uint32_t partition_start_ = 0;
  uint32_t first_block_ = 0;  // in the physical partition

  std::vector<Allocation> allocations_;  // room that is used again for every entry
  // The block of a folder's contents that is being made, and what its last identifier writes
  // beyond it.
  std::vector<uint8_t> contents_;
  Contents contents_place_;       // of that folder
  uint32_t contents_part_ = 0;    // the block, from the start of the contents
  uint32_t next_identifier_ = 0;  // 0 is the parent's, then the children's in order
  uint64_t next_offset_ = 0;      // where it goes, from the start of the contents
  std::string name_;              // room that is used again for every identifier
  uint32_t last_node_ = 0;        // that of the block filled last
};

}  // namespace vorx::udf
