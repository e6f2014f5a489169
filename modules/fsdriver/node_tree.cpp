#include "modules/fsdriver/node_tree.h"

#include <algorithm>
#include <exception>

namespace vorx::fsdriver {
namespace {

// Callers walk a tree recursively.
constexpr uint32_t kMaxDepth = 1024;
// A few hundred bytes each, and as many as a walk through a large folder needs without reading it
// again.
constexpr size_t kMostCachedFiles = 8192;

// A name from a disc must stay one component of any path that a caller makes of it.
void MakeHarmless(std::u16string* name) {
  std::ranges::replace(*name, u'/', u'_');
  std::ranges::replace(*name, u'\0', u'_');
  if (name->empty() || *name == u"." || *name == u"..") name->insert(0, 1, u'_');
}

// Held by its folder's listing, or as the root by the tree, and by `holders` others.
bool IsHeldBy(const NodeRef& node, long holders) { return node.use_count() > 1 + holders; }

// A damaged volume can ask for any amount of memory.
template <typename Operation>
FSResult Guarded(FSResult failure, Operation operation) {
  try {
    return operation();
  } catch (const std::exception&) {
    return failure;
  }
}

}  // namespace

NodeTree::NodeTree(std::shared_ptr<const Medium> medium, std::unique_ptr<FileSystem> file_system)
    : medium_(std::move(medium)),
      file_system_(std::move(file_system)),
      root_(std::make_shared<CachedNode>()),
      forgets_(!file_system_->GetWriter()) {
  root_->node = file_system_->MakeRoot();
}

void NodeTree::LetGo(NodeRef node) {
  if (!forgets_ || !node->is_listed || node->is_let_go || IsHeldBy(node, 1)) return;
  node->is_let_go = true;
  let_go_.push_back(node);
  node.reset();
  ForgetFiles();
}

FSResult NodeTree::NextChild(const NodeRef& folder, uint64_t after, NodeRef* child) {
  if (const FSResult result = List(folder); result != FSResult::Ok) return result;
  const auto next = std::ranges::upper_bound(folder->children, after, {}, &CachedNode::order);
  *child = next == folder->children.end() ? nullptr : *next;
  return FSResult::Ok;
}

FSResult NodeTree::GetExtents(const CachedNode& file, std::vector<Extent>* extents) const {
  return Guarded(FSResult::ReadFailed, [&] {
    extents->clear();
    if (!file_system_->GetExtents(*file.node, extents)) return FSResult::ReadFailed;
    uint64_t left = file.node->size;
    for (Extent& extent : *extents) {
      extent.length = std::min(extent.length, left);
      left -= extent.length;
    }
    std::erase_if(*extents, [](const Extent& extent) { return extent.length == 0; });
    // Runs that name the same blocks again and again would make a small medium hold a file of
    // any size. Holes take no room, so only the recorded bytes are bounded.
    uint64_t recorded = 0;
    for (const Extent& extent : *extents) {
      if (extent.address != Extent::kHole) recorded += extent.length;
    }
    return left == 0 && recorded <= medium_->size() ? FSResult::Ok : FSResult::ReadFailed;
  });
}

FSResult NodeTree::Create(const NodeRef& folder, std::u16string_view name, bool is_folder,
                          NodeRef* created) {
  if (!IsAttached(folder)) return FSResult::OutOfRange;
  if (const FSResult result = List(folder); result != FSResult::Ok) return result;
  return Change([&](FileSystemWriter& writer) {
    auto child = std::make_shared<CachedNode>();
    const WriteStatus status = writer.Create(*folder->node, name, is_folder, &child->node);
    if (status == WriteStatus::Ok) Attach(folder, *created = child);
    return status;
  });
}

FSResult NodeTree::Remove(const NodeRef& node) {
  const NodeRef parent = node->parent.lock();
  if (!parent) return FSResult::OutOfRange;
  if (node->node->is_folder) {
    if (const FSResult result = List(node); result != FSResult::Ok) return result;
    if (!node->children.empty()) return FSResult::OutOfRange;
  }
  return Change([&](FileSystemWriter& writer) {
    const WriteStatus status = writer.Remove(*parent->node, *node->node);
    if (status == WriteStatus::Ok) Detach(node);
    return status;
  });
}

FSResult NodeTree::Move(const NodeRef& node, const NodeRef& folder, std::u16string_view name) {
  const NodeRef parent = node->parent.lock();
  if (!parent || !IsAttached(folder)) return FSResult::OutOfRange;
  if (const FSResult result = List(folder); result != FSResult::Ok) return result;
  for (NodeRef above = folder; above; above = above->parent.lock()) {
    if (above == node) return FSResult::OutOfRange;
  }
  return Change([&](FileSystemWriter& writer) {
    const WriteStatus status = writer.Move(*parent->node, *node->node, *folder->node, name);
    if (status == WriteStatus::Ok && folder != parent) {
      Detach(node);
      Attach(folder, node);
    }
    return status;
  });
}

FSResult NodeTree::Write(const NodeRef& file, uint64_t offset, ByteView bytes) {
  const NodeRef parent = file->parent.lock();
  if (!parent || offset > file->node->size) return FSResult::OutOfRange;
  return Change([&](FileSystemWriter& writer) {
    return writer.Write(*parent->node, *file->node, offset, bytes);
  });
}

FSResult NodeTree::Truncate(const NodeRef& file) {
  const NodeRef parent = file->parent.lock();
  if (!parent) return FSResult::OutOfRange;
  return Change(
      [&](FileSystemWriter& writer) { return writer.Truncate(*parent->node, *file->node); });
}

// A folder that could not be read is tried again: the fault may have been the drive's.
FSResult NodeTree::List(const NodeRef& folder) {
  if (!folder->node->is_folder) return FSResult::NotADirectory;
  if (folder->is_listed) return FSResult::Ok;
  const FSResult result = Guarded(FSResult::ReadFailed, [&] { return ReadFolder(folder); });
  folder->is_listed = result == FSResult::Ok;
  return result;
}

FSResult NodeTree::ReadFolder(const NodeRef& folder) {
  std::weak_ptr<CachedNode>& holder = listed_folders_[folder->node->folder_id];
  const NodeRef other = holder.lock();
  if ((other && other != folder && IsAttached(other)) || folder->depth > kMaxDepth) {
    return FSResult::ReadFailed;
  }
  holder = folder;

  NodeList nodes;
  if (!file_system_->ReadFolder(*folder->node, &nodes)) return FSResult::ReadFailed;
  // The folders that stayed when its files went are the same ones in the same order.
  auto kept = folder->children.begin();
  std::vector<NodeRef> listing;
  listing.reserve(nodes.size());
  size_t files = 0;
  for (std::unique_ptr<Node>& node : nodes) {
    NodeRef& child = listing.emplace_back();
    if (node->is_folder && kept != folder->children.end() &&
        (*kept)->node->folder_id == node->folder_id) {
      child = *kept++;
    } else {
      child = std::make_shared<CachedNode>();
      MakeHarmless(&node->name);
      child->node = std::move(node);
    }
    Place(folder, *child);
    files += !child->node->is_folder;
  }
  folder->children = std::move(listing);
  cached_files_ += files;
  return FSResult::Ok;
}

// A folder that an entry holds again keeps its files, and it is let go anew when that entry goes.
// Orders change as the folder is read again, so it waits while any of its children is held.
void NodeTree::ForgetFiles() {
  while (cached_files_ > kMostCachedFiles && !let_go_.empty()) {
    const NodeRef folder = let_go_.front().lock();
    let_go_.pop_front();
    if (!folder) continue;
    folder->is_let_go = false;
    if (IsHeldBy(folder, 1) || std::ranges::any_of(folder->children, [](const NodeRef& child) {
          return IsHeldBy(child, 0);
        }))
      continue;
    const size_t files = std::erase_if(
        folder->children, [](const NodeRef& child) { return !child->node->is_folder; });
    cached_files_ -= files;
    // One that holds folders only keeps them anyway.
    if (files > 0) folder->is_listed = false;
  }
}

void NodeTree::Place(const NodeRef& folder, CachedNode& child) {
  child.parent = folder;
  child.order = ++last_order_;
  child.depth = folder->depth + 1;
}

void NodeTree::Attach(const NodeRef& folder, const NodeRef& child) {
  Place(folder, *child);
  folder->children.push_back(child);
}

void NodeTree::Detach(const NodeRef& child) {
  std::erase(child->parent.lock()->children, child);
  child->parent.reset();
}

template <typename Operation>
FSResult NodeTree::Change(Operation operation) {
  ++change_count_;
  return Guarded(FSResult::WriteFailed, [&] {
    switch (operation(*file_system_->GetWriter())) {
      case WriteStatus::Ok: return FSResult::Ok;
      case WriteStatus::NotAllowed: return FSResult::OutOfRange;
      default: return FSResult::WriteFailed;
    }
  });
}

}  // namespace vorx::fsdriver
