/*
 * Answers lookups among a directory's children from three caches: a hash of lower-cased names, a
 * growing prefix of the sibling list, and a list of subdirectories. The hash is complete from
 * construction on, while the other two fill on demand. Add and Remove adjust them where that is
 * cheap and otherwise drop them to be rebuilt from the sibling list.
 */
#include "compilation/items/child_index.h"

#include <algorithm>

#include "compilation/items/item_walk.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

size_t HashNoCase(std::u16string_view name) { return std::hash<std::u16string>()(ToLower(name)); }

}  // namespace

ChildIndex::ChildIndex(const Item& directory) : directory_(directory) {
  for (Item& child : Children(directory)) Add(child);
}

void ChildIndex::Add(Item& child) {
  by_name_hash_.emplace(HashNoCase(child.GetName()), &child);
  const bool is_last = !child.GetNextSibling();
  // An appended child leaves all known positions valid, but one inserted earlier shifts those
  // behind it.
  if (!is_last) leading_children_.clear();
  if (!child.IsDirectory() || !subdirectories_) return;
  if (is_last) {
    subdirectories_->push_back(&child);
  } else {
    subdirectories_.reset();
  }
}

void ChildIndex::Remove(const Item& child) {
  const auto [first, end] = by_name_hash_.equal_range(HashNoCase(child.GetName()));
  const auto found = std::find_if(first, end, [&](auto& entry) { return entry.second == &child; });
  if (found != end) by_name_hash_.erase(found);

  // With A, B and C cached, removing C leaves A and B valid. Removing A or B would shift the rest,
  // so the whole prefix goes. A last child that is not at the back was never cached.
  if (!leading_children_.empty() && leading_children_.back() == &child) {
    leading_children_.pop_back();
  } else if (child.GetNextSibling()) {
    leading_children_.clear();
  }
  if (child.IsDirectory()) subdirectories_.reset();
}

ChildIndex::Item* ChildIndex::GetAt(size_t position) {
  if (position >= directory_.CountChildren()) return nullptr;
  // The walk resumes where it stopped: after GetAt(2), GetAt(5) takes three more steps.
  while (leading_children_.size() <= position) {
    leading_children_.push_back(leading_children_.empty()
                                    ? directory_.GetFirstChildItem()
                                    : leading_children_.back()->GetNextSibling());
  }
  return leading_children_[position];
}

ChildIndex::Item* ChildIndex::Find(std::u16string_view name, const Item* excluded) const {
  const auto matches = [&](const Item& child) {
    return &child != excluded && EqualsNoCase(child.GetName(), name);
  };
  const auto [first, end] = by_name_hash_.equal_range(HashNoCase(name));
  if (first == end) return nullptr;
  // A single hit must still be compared, as different names can share a hash.
  if (std::next(first) == end) return matches(*first->second) ? first->second : nullptr;

  // Only the list knows which of several namesakes comes first.
  for (Item& child : Children(directory_)) {
    if (matches(child)) return &child;
  }
  return nullptr;
}

const std::vector<ChildIndex::Item*>& ChildIndex::GetSubdirectories() {
  if (!subdirectories_) {
    std::vector<Item*> found;
    for (Item& child : Children(directory_)) {
      if (child.IsDirectory()) found.push_back(&child);
    }
    subdirectories_ = std::move(found);
  }
  return *subdirectories_;
}

}  // namespace vorx
