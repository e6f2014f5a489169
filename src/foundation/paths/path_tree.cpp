#include "foundation/paths/path_tree.h"

#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"

namespace vorx {
namespace {

// Counts from a stored tree can be anything, so sums wrap instead of overflowing.
int32_t Sum(int32_t count, int64_t change) { return static_cast<int32_t>(count + change); }

std::u16string Extend(const std::u16string& parent_path, const PathTreeNode& node) {
  const bool starts_path = !node.parent() || !node.parent()->parent();
  if (node.name().empty() && starts_path) return parent_path + platform::kPathSeparator;
  return ComposePath(true, {parent_path, node.name()});
}

void ListPaths(const std::list<PathTreeNode>& nodes, const std::u16string& parent_path,
               std::u16string& list) {
  for (const PathTreeNode& node : nodes)
    ListPaths(node.children(), Extend(parent_path, node), list);
  for (const PathTreeNode& node : nodes) {
    if (!list.empty()) list += u", ";
    list += Extend(parent_path, node);
  }
}

}  // namespace

PathTreeNode& PathTreeNode::Child(std::u16string_view name) {
  const auto found = children_by_name_.find(name);
  if (found != children_by_name_.end()) return *found->second;
  const auto child = children_.emplace(children_.end(), this, std::u16string(name));
  children_by_name_.emplace(child->name_, child);
  return *child;
}

void PathTreeNode::RemoveChild(const PathTreeNode& child) {
  children_.erase(children_by_name_.extract(child.name_).mapped());
}

PathTreeNode* PathTree::AddPath(std::u16string_view path, int32_t count) {
  std::vector<std::u16string> components = GetPathComponents(path);
  if (components.empty()) components.emplace_back();
  return AddComponents(components, count);
}

PathTreeNode* PathTree::AddComponents(std::span<const std::u16string> components, int32_t count) {
  PathTreeNode* node = &root_;
  for (const std::u16string& name : components) {
    node = &node->Child(name);
    node->count_ = Sum(node->count_, count);
  }
  return node;
}

void PathTree::Release(PathTreeNode* node, int32_t count) {
  last_found_ = nullptr;
  while (node && node != &root_) {
    PathTreeNode* const parent = node->parent_;
    node->count_ = Sum(node->count_, -int64_t{count});
    if (node->count_ <= 0) parent->RemoveChild(*node);
    node = parent;
  }
}

void PathTree::Clear() {
  last_found_ = nullptr;
  root_.children_by_name_.clear();
  root_.children_.clear();
}

template <typename Visit>
void PathTree::VisitByList(PathTreeNode& parent, const Visit& visit) {
  for (PathTreeNode& node : parent.children_) visit(node);
  for (PathTreeNode& node : parent.children_) VisitByList(node, visit);
}

void PathTree::Renumber() {
  last_found_ = nullptr;
  uint32_t next = 1;
  VisitByList(root_, [&](PathTreeNode& node) { node.index_ = next++; });
}

void PathTree::ClearIndices() {
  last_found_ = nullptr;
  VisitByList(root_, [](PathTreeNode& node) { node.index_ = 0; });
}

PathTreeNode* PathTree::FindByIndex(uint32_t index) {
  if (index == 0) return nullptr;
  if (last_found_ && last_found_->index_ == index) return last_found_;
  last_found_ = nullptr;
  VisitByList(root_, [&](PathTreeNode& node) {
    if (!last_found_ && node.index_ == index) last_found_ = &node;
  });
  return last_found_;
}

std::u16string PathTree::BuildPath(const PathTreeNode& node) {
  return Extend(node.parent() ? BuildPath(*node.parent()) : std::u16string(), node);
}

std::u16string PathTree::GetPathList() const {
  std::u16string list;
  ListPaths(top_level(), {}, list);
  return list;
}

}  // namespace vorx
