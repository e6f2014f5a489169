// The folders of one volume that were read so far. All entries and handles of the volume share it.
// A volume that is only read lets go of the files of folders that nobody holds once it keeps many,
// oldest first, and reads them again when asked; folders themselves stay, so that each one is still
// listed in one place only.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "modules/fsdriver/file_system.h"

namespace vorx::fsdriver {

struct CachedNode {
  std::unique_ptr<Node> node;
  std::weak_ptr<CachedNode> parent;  // none for the root and for a removed node
  // Grows along a folder's children, so a listing finds its way on when some of them go.
  uint64_t order = 0;
  uint32_t depth = 0;
  bool is_listed = false;
  bool is_let_go = false;  // waits in the tree's list of folders whose files may go
  std::vector<std::shared_ptr<CachedNode>> children;
};
using NodeRef = std::shared_ptr<CachedNode>;

// No operation lets an exception of the format through.
class NodeTree {
 public:
  NodeTree(std::shared_ptr<const Medium> medium, std::unique_ptr<FileSystem> file_system);

  const Medium& medium() const { return *medium_; }
  FileSystem& file_system() const { return *file_system_; }
  const NodeRef& root() const { return root_; }

  // The first child whose order is above `after`; null when there is none.
  FSResult NextChild(const NodeRef& folder, uint64_t after, NodeRef* child);
  // Called by the last entry of a node as it goes.
  void LetGo(NodeRef node);
  // Exactly the file's bytes.
  FSResult GetExtents(const CachedNode& file, std::vector<Extent>* extents) const;

  // For a file system with a writer.
  FSResult Create(const NodeRef& folder, std::u16string_view name, bool is_folder,
                  NodeRef* created);
  FSResult Remove(const NodeRef& node);
  FSResult Move(const NodeRef& node, const NodeRef& folder, std::u16string_view name);
  FSResult Write(const NodeRef& file, uint64_t offset, ByteView bytes);
  FSResult Truncate(const NodeRef& file);
  // Counts the changes, so that an open file can tell when its extents may be out of date.
  uint64_t change_count() const { return change_count_; }

 private:
  FSResult List(const NodeRef& folder);
  FSResult ReadFolder(const NodeRef& folder);
  void ForgetFiles();
  void Place(const NodeRef& folder, CachedNode& child);
  void Attach(const NodeRef& folder, const NodeRef& child);
  static void Detach(const NodeRef& child);
  bool IsAttached(const NodeRef& node) const { return node == root_ || !node->parent.expired(); }
  template <typename Operation>
  FSResult Change(Operation operation);

  std::shared_ptr<const Medium> medium_;
  std::unique_ptr<FileSystem> file_system_;
  NodeRef root_;
  const bool forgets_;
  std::deque<std::weak_ptr<CachedNode>> let_go_;                            // oldest first
  size_t cached_files_ = 0;                                                 // in listed folders
  std::unordered_map<uint64_t, std::weak_ptr<CachedNode>> listed_folders_;  // by folder_id
  uint64_t last_order_ = 0;
  uint64_t change_count_ = 0;
};

}  // namespace vorx::fsdriver
