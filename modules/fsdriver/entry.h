/*
 * Declares the object that callers hold for a file or folder. It is a thin view: names, sizes and
 * times come straight from a node that the tree caches and that several entries may share. Its
 * lifetime matters to the tree, which may drop cached files once no entry holds their folder.
 */
#pragma once

#include "contracts/file_system/extension_collector.h"
#include "modules/fsdriver/node_tree.h"

namespace vorx::fsdriver {

// Times are given in UTC, with both offsets 0.
FSResult ToFSTime(const std::optional<CPortableTime>& time, VorxFSTime* record);

// A file or folder. Its extensions are made when the first of them is asked for.
class Entry final
    : public CExtensionCollector<VorxImplements<IVorxFileSystemEntry>, IVorxFileSystemExtension> {
 public:
  Entry(std::shared_ptr<NodeTree> tree, NodeRef node)
      : tree_(std::move(tree)), node_(std::move(node)), order_(node_->order) {}
  // Moves the reference instead of copying it, because LetGo() counts holders: the listing and its
  // own argument make 2, and a copy left here would make 3, so the folder would look as if still
  // in use.
  ~Entry() override { tree_->LetGo(std::move(node_)); }

  IVorxFileSystemEntry* Clone() override { return new Entry(tree_, node_); }
  // Points into the node's own string, so it is good only while the node lives and keeps its name.
  const VORX_WCHAR* GetName() override { return node().name.c_str(); }
  uint64_t GetLocation() override { return node().location; }
  uint64_t GetSize() override { return node().is_folder ? 0 : node().size; }
  VORX_BOOL IsDirectory() override { return node().is_folder; }

  int32_t GetExtensionCount() override;
  IVorxFileSystemExtension* GetExtension(int32_t index) override;
  IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) override;

  FSResult GetFirstChild(IVorxFileSystemEntry** child) override;
  FSResult GetNextChild(IVorxFileSystemEntry** child) override;
  FSResult EndChildren(IVorxFileSystemEntry** child) override;
  FSResult OpenFile(IVorxFileSystemFileHandle** handle) override;

  FSResult GetModificationTime(VorxFSTime* time) override {
    return ToFSTime(node().modified, time);
  }
  FSResult GetAccessTime(VorxFSTime* time) override { return ToFSTime(node().accessed, time); }
  FSResult GetCreationTime(VorxFSTime* time) override { return ToFSTime(node().created, time); }

 private:
  const Node& node() const { return *node_->node; }
  void LoadExtensions();
  FSResult HandOutChild(uint64_t after, IVorxFileSystemEntry** child);

  // Keeps the tree alive until the destructor has called it.
  std::shared_ptr<NodeTree> tree_;
  NodeRef node_;
  uint64_t order_;  // as it was in the folder that handed this entry out
  bool has_extensions_ = false;
};

}  // namespace vorx::fsdriver
