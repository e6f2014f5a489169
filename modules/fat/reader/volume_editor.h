#pragma once

#include "modules/fat/reader/volume.h"

namespace vorx::fat {

// Changes a volume in place. Data are written first, then the table, then the directory entry that
// refers to both (and the reverse on removal), so that a failure can only leave clusters unused.
class VolumeEditor final : public fsdriver::FileSystemWriter {
 public:
  explicit VolumeEditor(Volume& volume) : volume_(volume) {}

  fsdriver::WriteStatus Create(fsdriver::Node& folder, std::u16string_view name, bool is_folder,
                               std::unique_ptr<fsdriver::Node>* created) override;
  fsdriver::WriteStatus Remove(fsdriver::Node& folder, fsdriver::Node& node) override;
  fsdriver::WriteStatus Move(fsdriver::Node& from, fsdriver::Node& node, fsdriver::Node& to,
                             std::u16string_view name) override;
  fsdriver::WriteStatus Write(fsdriver::Node& folder, fsdriver::Node& file, uint64_t offset,
                              ByteView bytes) override;
  fsdriver::WriteStatus Truncate(fsdriver::Node& folder, fsdriver::Node& file) override;

 private:
  std::optional<StoredDirectory> Load(const fsdriver::Node& folder);
  bool AssignName(const StoredDirectory& directory, std::u16string_view name,
                  const ListedEntry* replaced, DirectoryEntry& entry) const;
  bool MakeFolderContent(uint32_t parent_cluster, DirectoryEntry& entry);
  bool Insert(StoredDirectory& directory, ListedEntry& entry);
  bool Grow(StoredDirectory& directory, uint32_t slot_count);
  bool Erase(const fsdriver::Node& folder, const ListedEntry& entry);
  fsdriver::WriteStatus ReleaseClusters(uint32_t first);
  bool Update(const StoredDirectory& directory, const ListedEntry& entry) const;
  bool SetParent(const fsdriver::Node& folder, uint32_t parent_cluster);
  bool WriteAt(const std::vector<fsdriver::Extent>& extents, uint64_t offset, ByteView bytes) const;
  fsdriver::WriteStatus Finish(bool succeeded);

  Volume& volume_;
};

}  // namespace vorx::fat
