// A set of paths, stored as a tree of their components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx {

// A node stays where it is until it is released.
class PathTreeNode {
 public:
  PathTreeNode(PathTreeNode* parent, std::u16string name)
      : parent_(parent), name_(std::move(name)) {}
  PathTreeNode(const PathTreeNode&) = delete;
  PathTreeNode& operator=(const PathTreeNode&) = delete;

  // Null for a top-level node.
  PathTreeNode* parent() const { return parent_ && parent_->parent_ ? parent_ : nullptr; }
  const std::u16string& name() const { return name_; }
  // How many of the added paths pass through this node.
  int32_t count() const { return count_; }
  // 0 when the node has no number.
  uint32_t index() const { return index_; }
  // In the order in which they were added.
  const std::list<PathTreeNode>& children() const { return children_; }

 private:
  friend class PathTree;

  // Adds it when it is missing.
  PathTreeNode& Child(std::u16string_view name);
  void RemoveChild(const PathTreeNode& child);

  PathTreeNode* const parent_;
  const std::u16string name_;
  int32_t count_ = 0;
  uint32_t index_ = 0;
  std::list<PathTreeNode> children_;
  std::map<std::u16string_view, std::list<PathTreeNode>::iterator> children_by_name_;
};

// Names are compared with regard to case.
class PathTree {
 public:
  // Stored trees that are deeper count as damaged.
  static constexpr size_t kMaxDepth = 1024;

  const std::list<PathTreeNode>& top_level() const { return root_.children_; }

  // Answers the node of the last component.
  PathTreeNode* AddPath(std::u16string_view path, int32_t count = 1);
  // Takes `count` off the node and its ancestors. Those that reach 0 go, with all below them.
  void Release(PathTreeNode* node, int32_t count = 1);
  void Clear();

  // Numbers from 1: first a list, then the child lists of its nodes.
  void Renumber();
  void ClearIndices();
  PathTreeNode* FindByIndex(uint32_t index);

  static std::u16string BuildPath(const PathTreeNode& node);
  // All paths, separated by ", ", the deeper ones before their folders.
  std::u16string GetPathList() const;

  // The archive form keeps the counts. Load() replaces the tree, which damaged data leave empty.
  // Without `wide_names` the names are 8-bit text. Readers advance `input` when they succeed.
  void Save(std::vector<uint8_t>& output) const;
  bool Load(ByteView& input, bool wide_names = true);

  // The flat form keeps the indices. WriteFlat() fails for a name that the form cannot hold.
  bool WriteFlat(std::vector<uint8_t>& output) const;
  // In 16-bit units; enough for the flat form.
  size_t GetFlatSize() const;
  // Adds the path of every stored node, below `base_path`, with the count 1.
  bool ReadFlat(std::u16string_view base_path, ByteView& input);

 private:
  class Reader;

  PathTreeNode* AddComponents(std::span<const std::u16string> components, int32_t count);
  template <typename Visit>
  static void VisitByList(PathTreeNode& parent, const Visit& visit);
  static bool LoadList(Reader& reader, bool wide_names, PathTreeNode& parent, size_t depth);
  bool ReadFlatList(Reader& reader, std::vector<std::u16string>& components);

  PathTreeNode root_{nullptr, {}};  // nameless; above the top level
  PathTreeNode* last_found_ = nullptr;
};

}  // namespace vorx
