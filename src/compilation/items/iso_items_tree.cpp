#include "compilation/items/iso_items_tree.h"

#include <algorithm>
#include <ranges>

#include "compilation/items/child_index.h"
#include "compilation/items/dvd_video_order.h"
#include "compilation/items/iso_item_owner.h"
#include "compilation/items/item_walk.h"
#include "platform/text_case.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;

// `first`, its later siblings, and everything below them.
ItemWalk SubtreesFrom(Item* first) { return {first, first ? first->GetParent() : nullptr, true}; }

// Calls visit(item, path, depth) in pre-order; the root has depth 1.
template <typename NameOf, typename Visit>
void WalkWithPaths(Item* root, std::u16string_view prefix, NameOf name_of, Visit visit) {
  struct Ancestor {
    const Item* item;
    size_t path_length;
  };
  std::u16string path(prefix);
  std::vector<Ancestor> ancestors = {{nullptr, path.size()}};
  for (const Item& item : SubtreesFrom(root)) {
    while (ancestors.back().item != item.GetParent()) ancestors.pop_back();
    path.resize(ancestors.back().path_length);
    path.append(1, u'\\').append(name_of(item));
    visit(item, path, static_cast<uint32_t>(ancestors.size()));
    ancestors.push_back({&item, path.size()});
  }
}

// Whether CompareTo() puts these siblings in DVD-Video order, which each of them decides by its
// owner.
bool UseDvdVideoOrder(const std::vector<Item*>& children) {
  IsoItemOwner* const owner = children.front()->GetOwner();
  return (!owner || owner->SortsInDvdVideoOrder()) &&
         std::ranges::all_of(children,
                             [owner](const Item* item) { return item->GetOwner() == owner; });
}

// The order that CompareTo() gives in DVD-Video order, with each name classified once rather than
// at every comparison: the files of a title set first, in the players' order, and every other
// entry after them in the order it had.
void SortInDvdVideoOrder(std::vector<Item*>& children) {
  struct File {
    Item* item;
    DvdVideoFileKind kind;
  };
  std::vector<File> files;
  std::vector<Item*> others;
  for (Item* child : children) {
    const DvdVideoFileKind kind = GetDVDVideoFileKind(*child, /*check_location=*/false);
    if (kind == DvdVideoFileKind::None) {
      others.push_back(child);
    } else {
      files.push_back({child, kind});
    }
  }
  if (files.empty()) return;
  std::ranges::stable_sort(files, [](const File& a, const File& b) {
    return DVDVideoOrderBefore(*a.item, *b.item, a.kind, b.kind);
  });
  children.clear();
  for (const File& file : files) children.push_back(file.item);
  children.insert(children.end(), others.begin(), others.end());
}

}  // namespace

bool CIsoItemsTree::SetRoot(std::unique_ptr<Item> root) {
  if (!root) return false;
  root_ = std::move(root);
  return true;
}

Item* CIsoItemsTree::InsertItem(std::unique_ptr<Item> item, Item* parent, Item* after) {
  if (!item || !parent || (after && after->parent_ != parent)) return nullptr;
  if (observer_ && !observer_(*item, *parent)) return nullptr;
  Item* const inserted = item.release();
  parent->Link(*inserted, after);
  return inserted;
}

std::unique_ptr<Item> CIsoItemsTree::ReplaceItem(Item& old_item, std::unique_ptr<Item> replacement,
                                                 bool move_children) {
  if (!old_item.parent_ || !replacement) return nullptr;
  while (Item* child = move_children ? old_item.GetFirstChildItem() : nullptr) {
    old_item.Unlink(*child);
    replacement->Link(*child, replacement->GetLastChild());
  }
  old_item.parent_->Link(*replacement.release(), &old_item);
  return DetachItem(old_item);
}

std::unique_ptr<Item> CIsoItemsTree::DetachItem(Item& item) {
  if (!item.parent_) return nullptr;
  item.parent_->Unlink(item);
  return std::unique_ptr<Item>(&item);
}

Item* CIsoItemsTree::CopyItemsUnder(Item* first, Item& parent) {
  // Listed beforehand, since the copies may land among the originals.
  std::vector<const Item*> originals;
  for (const Item& item : SubtreesFrom(first)) originals.push_back(&item);
  if (originals.empty()) return nullptr;

  std::unordered_map<const Item*, Item*> copies = {{first->parent_, &parent}};
  Item* last_copy = nullptr;
  for (const Item* original : originals) {
    Item* const target = copies[original->parent_];
    if (!target || !original->owner_) continue;
    Item* const copy = InsertItem(original->owner_->MakeItemFromFile(nullptr), target);
    if (!copy) continue;
    copy->CopyPropertiesFrom(*original);
    copies[original] = copy;
    if (original->parent_ == first->parent_) last_copy = copy;
  }
  return last_copy;
}

void CIsoItemsTree::DeleteItem(Item* item) {
  if (item) {
    DetachItem(*item);
  } else {
    root_.reset();
  }
}

void CIsoItemsTree::Clear() {
  if (root_) root_->DeleteChildren();
}

Item* CIsoItemsTree::FindByName(std::u16string_view name, NameKind kind, Item* start) const {
  if (!start) start = GetRoot();
  if (!start || EqualsNoCase(start->GetHeldName(kind), name)) return start;
  return FindDescendant(name, kind, *start);
}

// Asks each directory for the name, so that a search that fails never looks at a file.
Item* CIsoItemsTree::FindDescendant(std::u16string_view name, NameKind kind, Item& directory) {
  Item* earliest = nullptr;
  for (std::vector<Item*> pending = {&directory}; !pending.empty();) {
    const Item& searched = *pending.back();
    pending.pop_back();
    if (!searched.GetFirstChildItem()) continue;

    const std::vector<Item*>& subdirectories = searched.GetChildIndex().GetSubdirectories();
    Item* const match = FindChild(name, kind, &searched);
    if (!match) {
      pending.insert(pending.end(), subdirectories.rbegin(), subdirectories.rend());
      continue;
    }
    // Only the directories in front of the match can hold an earlier one.
    earliest = match;
    pending.clear();
    if (subdirectories.empty()) break;
    for (Item* before = match->previous_sibling_; before; before = before->previous_sibling_) {
      if (before->IsDirectory()) pending.push_back(before);
    }
  }
  return earliest;
}

Item* CIsoItemsTree::FindChild(std::u16string_view name, NameKind kind, const Item* parent,
                               const Item* excluded) {
  if (name.empty() || !parent || !parent->GetFirstChildItem()) return nullptr;
  if (kind == NameKind::Own) return parent->GetChildIndex().Find(name, excluded);
  for (Item& child : Children(*parent)) {
    if (&child != excluded && EqualsNoCase(child.GetHeldName(kind), name)) return &child;
  }
  return nullptr;
}

Item* CIsoItemsTree::FindByPath(std::u16string_view path, NameKind kind) const {
  if (!root_ || kind > NameKind::Long) return nullptr;
  const std::vector<std::u16string> names = Split(path, u"\\");
  Item* item = EqualsNoCase(root_->GetOrMakeName(kind), names.front()) ? GetRoot() : nullptr;
  for (size_t i = 1; item && i < names.size(); ++i) {
    if (kind != NameKind::Own) {
      for (Item& child : Children(*item)) child.GetOrMakeName(kind);
    }
    item = FindChild(names[i], kind, item);
  }
  return item;
}

bool CIsoItemsTree::Contains(const Item* item, const Item* top) const {
  if (!top) top = GetRoot();
  while (item && item != top) item = item->parent_;
  return item != nullptr;
}

void CIsoItemsTree::Sort(SortKind kind, Item* start) {
  if (kind == SortKind::Size) ComputeCounts();
  std::vector<Item*> children;
  for (Item& directory : SubtreesFrom(start ? start : GetRoot())) {
    children.clear();
    for (Item& child : Children(directory)) children.push_back(&child);
    if (!children.empty() && UseDvdVideoOrder(children)) {
      SortInDvdVideoOrder(children);
    } else {
      std::ranges::stable_sort(
          children, [kind](const Item* a, const Item* b) { return a->CompareTo(*b, kind) < 0; });
    }

    directory.DropChildIndex();
    for (Item* child : children) {
      directory.Unlink(*child);
      directory.Link(*child, directory.GetLastChild());
    }
  }
}

uint64_t CIsoItemsTree::CountItems(Item* start) const {
  uint64_t count = 0;
  for ([[maybe_unused]] const Item& item : SubtreesFrom(start ? start : GetRoot())) ++count;
  return count;
}

void CIsoItemsTree::ComputeCounts() {
  std::vector<Item*> directories;
  for (Item& item : SubtreesFrom(GetRoot())) {
    if (item.IsDirectory()) directories.push_back(&item);
  }
  for (Item* directory : std::views::reverse(directories)) {
    uint64_t size = 0;
    uint64_t directory_count = 0;
    uint64_t file_count = 0;
    for (const Item& child : Children(*directory)) {
      size += child.size_;
      if (child.IsDirectory()) {
        directory_count += child.GetDirectoryCount() + 1;
        file_count += child.GetFileCount();
      } else {
        ++file_count;
      }
    }
    directory->size_ = size;
    directory->SetCounts(static_cast<uint32_t>(directory_count), static_cast<uint32_t>(file_count));
  }
}

void CIsoItemsTree::ClearMarks(Item* directory) {
  for (Item& item : directory ? Children(*directory) : SubtreesFrom(GetRoot())) {
    item.SetFlags(ItemFlagsB::Marked, false);
  }
}

uint32_t CIsoItemsTree::ListDeepDirectories(uint32_t start_level,
                                            std::vector<std::u16string>& paths,
                                            std::u16string_view prefix,
                                            uint32_t level_limit) const {
  uint32_t deepest = start_level;
  const auto name_of = [](const Item& item) { return item.GetName(); };
  WalkWithPaths(GetRoot(), prefix, name_of,
                [&](const Item& item, const std::u16string& path, uint32_t depth) {
                  if (!item.IsDirectory()) return;
                  deepest = std::max(deepest, start_level + depth);
                  if (start_level + depth > level_limit) paths.push_back(path);
                });
  return deepest;
}

size_t CIsoItemsTree::ListLongPaths(std::vector<std::u16string>& paths, std::u16string_view prefix,
                                    bool joliet, size_t length_limit) const {
  size_t longest = 0;
  const auto name_of = [joliet](const Item& item) -> std::u16string_view {
    const bool given = joliet && item.TestFlags(ItemFlagsB::LongNameGiven);
    return item.GetHeldName(given ? NameKind::Long : NameKind::Own);
  };
  WalkWithPaths(GetRoot(), prefix, name_of,
                [&](const Item& item, const std::u16string& path, uint32_t) {
                  if (item.GetFirstChildItem()) return;
                  longest = std::max(longest, path.size());
                  if (path.size() <= length_limit) return;
                  paths.push_back(item.IsDirectory() ? path + u'\\' : path);
                });
  return longest;
}

}  // namespace vorx
