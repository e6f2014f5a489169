// The files and directories of a data compilation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compilation/items/iso_item.h"

namespace vorx {

// Owns a root item and everything below it. Names are compared without regard to case. No operation
// recurses, so a tree may be of any depth.
class CIsoItemsTree {
 public:
  using Item = CBaseIsoItemInfo;
  // Is asked before each insertion; false refuses it.
  using Observer = std::function<bool(const Item& item, const Item& parent)>;

  explicit CIsoItemsTree(Observer observer = nullptr) : observer_(std::move(observer)) {}

  Item* GetRoot() const { return root_.get(); }
  // Deletes what the tree held. Null changes nothing and answers false.
  bool SetRoot(std::unique_ptr<Item> root);

  // Links the item behind `after`, a child of `parent`; without one it becomes the first child.
  // Answers the item, or null when it could not be inserted and has been deleted.
  Item* InsertItem(std::unique_ptr<Item> item, Item* parent, Item* after = nullptr);
  // Puts `replacement` where `old_item` is and hands the old one back; its children go over to the
  // replacement or stay with it. Null for an item without a parent: `replacement` is then deleted.
  std::unique_ptr<Item> ReplaceItem(Item& old_item, std::unique_ptr<Item> replacement,
                                    bool move_children);
  // Takes the item, with its children, out of its directory. Null for an item without a parent.
  static std::unique_ptr<Item> DetachItem(Item& item);
  // Copies the properties of `first`, its later siblings and all below them into new items under
  // `parent`. Each copy goes to the front, which reverses every sibling list. Answers the last
  // copy.
  Item* CopyItemsUnder(Item* first, Item& parent);
  // Deletes the item and all below it, unless it is a root. Null deletes the whole tree.
  void DeleteItem(Item* item);
  // Deletes all but the root.
  void Clear();

  // `start` itself (null: the root), else the first match below it in pre-order.
  Item* FindByName(std::u16string_view name, NameKind kind, Item* start = nullptr) const;
  // The first match below `directory` in pre-order.
  static Item* FindDescendant(std::u16string_view name, NameKind kind, Item& directory);
  // The first matching child other than `excluded`. Own names are found in constant time.
  static Item* FindChild(std::u16string_view name, NameKind kind, const Item* parent,
                         const Item* excluded = nullptr);
  // The first component names the root, so a path usually begins with '\'. Unlike the other
  // searches this one makes the names that it compares.
  Item* FindByPath(std::u16string_view path, NameKind kind) const;
  // Whether the item is `top` (null: the root) or lies below it.
  bool Contains(const Item* item, const Item* top = nullptr) const;

  // Sorts the children of every directory in and below the sibling list that begins at `start`
  // (null: the root). Items that compare equal keep their order.
  void Sort(SortKind kind, Item* start = nullptr);
  // The items in and below the sibling list that begins at `start` (null: the root).
  uint64_t CountItems(Item* start = nullptr) const;
  // Gives each directory the number of directories and files below it, and their total size.
  void ComputeCounts();
  // Clears ItemFlagsB::Marked on the children of `directory`; null: on every item.
  void ClearMarks(Item* directory = nullptr);

  // Appends the paths of the directories whose level is above the limit; the root is at
  // `start_level` + 1. Answers the greatest level.
  uint32_t ListDeepDirectories(uint32_t start_level, std::vector<std::u16string>& paths,
                               std::u16string_view prefix, uint32_t level_limit) const;
  // Appends the paths of the files and empty directories (these with a trailing '\') that are
  // longer than the limit; with `joliet`, given long names count. Answers the greatest length.
  size_t ListLongPaths(std::vector<std::u16string>& paths, std::u16string_view prefix, bool joliet,
                       size_t length_limit) const;

 private:
  std::unique_ptr<Item> root_;
  Observer observer_;
};

}  // namespace vorx
