// Walks over item trees that need no recursion:
//
//   for (CBaseIsoItemInfo& item : Descendants(root)) ...
//
// The body may change the item, and the order of its children, but must not unlink it.
#pragma once

#include "compilation/items/iso_item.h"

namespace vorx {

// The item that follows everything below `item` in pre-order; null at the end of `top`'s subtree.
inline CBaseIsoItemInfo* NextOutside(const CBaseIsoItemInfo* item, const CBaseIsoItemInfo* top) {
  for (; item && item != top; item = item->GetParent()) {
    if (item->GetNextSibling()) return item->GetNextSibling();
  }
  return nullptr;
}

inline CBaseIsoItemInfo* NextInPreOrder(const CBaseIsoItemInfo* item, const CBaseIsoItemInfo* top) {
  return item->GetFirstChildItem() ? item->GetFirstChildItem() : NextOutside(item, top);
}

// A range that is its own iterator.
class ItemWalk {
 public:
  // Without `descend` only `first` and its later siblings.
  ItemWalk(CBaseIsoItemInfo* first, const CBaseIsoItemInfo* top, bool descend)
      : item_(first), top_(top), descend_(descend) {}

  ItemWalk begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return item_ == nullptr; }
  CBaseIsoItemInfo& operator*() const { return *item_; }
  void operator++() { item_ = descend_ ? NextInPreOrder(item_, top_) : item_->GetNextSibling(); }

 private:
  CBaseIsoItemInfo* item_;
  const CBaseIsoItemInfo* top_;
  bool descend_;
};

inline ItemWalk Children(const CBaseIsoItemInfo& directory) {
  return {directory.GetFirstChildItem(), &directory, false};
}

// Everything below the directory, in pre-order.
inline ItemWalk Descendants(const CBaseIsoItemInfo& directory) {
  return {directory.GetFirstChildItem(), &directory, true};
}

// The item, then its descendants.
inline ItemWalk Subtree(CBaseIsoItemInfo& top) { return {&top, &top, true}; }

}  // namespace vorx
