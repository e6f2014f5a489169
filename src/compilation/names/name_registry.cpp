#include "compilation/names/name_registry.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>

#include "platform/text_case.h"

namespace vorx {
namespace {

constexpr size_t kFewestSlots = 16;

// Names of the same directory often differ only at their end, and the hash sees all of it.
uint32_t HashOf(std::u16string_view key) {
  return static_cast<uint32_t>(std::hash<std::u16string_view>{}(key));
}

std::u16string_view WithoutFinalDots(std::u16string_view name) {
  return name.substr(0, name.find_last_not_of(u'.') + 1);
}

}  // namespace

void CBinarySearchTree::Reserve(size_t names) {
  if (2 * names > slots_.size()) Grow(names);
}

uint32_t CBinarySearchTree::AddName(std::u16string_view name) { return ++Find(name).count; }

bool CBinarySearchTree::AddNewName(std::u16string_view name) {
  Slot& slot = Find(name);
  if (slot.count != 0) return false;
  slot.count = 1;
  return true;
}

std::u16string CBinarySearchTree::KeyOf(std::u16string_view name) const {
  const std::u16string_view key = WithoutFinalDots(name);
  return ignores_case_ ? ToUpper(key) : std::u16string(key);
}

std::u16string_view CBinarySearchTree::MakeKey(std::u16string_view name) {
  const std::u16string_view key = WithoutFinalDots(name);
  if (!ignores_case_) return key;
  key_.resize(key.size());
  std::ranges::transform(key, key_.begin(), [](char16_t c) { return ToUpper(c); });
  return key_;
}

CBinarySearchTree::Slot& CBinarySearchTree::Find(std::u16string_view name) {
  Reserve(used_ + 1);
  const std::u16string_view key = MakeKey(name);
  const uint32_t hash = HashOf(key);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.count == 0) {
      if (keys_.size() + key.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("A directory holds more names than it can count");
      }
      slot = {.hash = hash,
              .count = 0,
              .key_start = static_cast<uint32_t>(keys_.size()),
              .key_length = static_cast<uint32_t>(key.size())};
      keys_.append(key);
      ++used_;
      return slot;
    }
    if (slot.hash == hash && slot.key_length == key.size() &&
        std::u16string_view(keys_).substr(slot.key_start, slot.key_length) == key) {
      return slot;
    }
  }
}

void CBinarySearchTree::Grow(size_t names) {
  std::vector<Slot> old(std::bit_ceil(std::max(kFewestSlots, 2 * names)));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.count == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].count != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace vorx
