#pragma once

#include "modules/fsdriver/node_tree.h"

namespace vorx::fsdriver {

// Where a seek in a file of `size` bytes ends; nothing when that is outside the file.
std::optional<uint64_t> SeekTarget(uint64_t position, uint64_t size, int64_t offset,
                                   FSSeekOrigin origin);

class FileHandle final : public VorxImplements<IVorxFileSystemFileHandle> {
 public:
  FileHandle(std::shared_ptr<NodeTree> tree, NodeRef file)
      : tree_(std::move(tree)), file_(std::move(file)) {}

  // Finds the file's bytes. Needed before the first Read().
  FSResult Load();

  int64_t Read(void* buffer, uint64_t count) override;
  int64_t Seek(int64_t offset, FSSeekOrigin origin) override;
  FSResult TakeError() override;

 private:
  bool ReadAt(uint64_t position, std::span<uint8_t> bytes) const;
  int64_t Fail(FSResult error);

  std::shared_ptr<NodeTree> tree_;
  NodeRef file_;
  std::vector<Extent> extents_;
  std::vector<uint64_t> ends_;  // of each extent, in the file
  uint64_t loaded_at_change_ = 0;
  uint64_t position_ = 0;
  FSResult error_ = FSResult::Ok;
};

}  // namespace vorx::fsdriver
