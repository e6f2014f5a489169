#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorx {

class CBaseIsoItemInfo;

// Finds the children of one directory without walking them. The directory reports every change.
class ChildIndex {
 public:
  using Item = CBaseIsoItemInfo;

  explicit ChildIndex(const Item& directory);

  // While the child is linked: Add() after it has arrived or changed, Remove() before it leaves or
  // changes.
  void Add(Item& child);
  void Remove(const Item& child);

  Item* GetAt(size_t position);
  // The first child other than `excluded` with this own name, whatever its case.
  Item* Find(std::u16string_view name, const Item* excluded) const;
  // In sibling order.
  const std::vector<Item*>& GetSubdirectories();

 private:
  const Item& directory_;
  std::unordered_multimap<size_t, Item*> by_name_hash_;
  std::vector<Item*> leading_children_;  // as many as have been asked for
  std::optional<std::vector<Item*>> subdirectories_;
};

}  // namespace vorx
