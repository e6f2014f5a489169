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
// The most slots in use, as a part of all: enough free ones to end a search soon.
constexpr size_t kLoadNumerator = 2;
constexpr size_t kLoadDenominator = 3;

// Names of the same directory often differ only at their end, and the hash sees all of it.
uint32_t HashOf(std::u16string_view key) {
  return static_cast<uint32_t>(std::hash<std::u16string_view>{}(key));
}

std::u16string_view WithoutFinalDots(std::u16string_view name) {
  return name.substr(0, name.find_last_not_of(u'.') + 1);
}

}  // namespace

void CBinarySearchTree::Reserve(size_t names) {
  if (kLoadDenominator * names > kLoadNumerator * slots_.size()) Grow(names);
}

uint32_t CBinarySearchTree::AddName(std::u16string_view name) { return ++Find(name).count; }

bool CBinarySearchTree::AddNewName(std::u16string_view name) {
  Entry& entry = Find(name);
  if (entry.count != 0) return false;
  entry.count = 1;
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

CBinarySearchTree::Entry& CBinarySearchTree::Find(std::u16string_view name) {
  Reserve(entries_.size() + 1);
  const std::u16string_view key = MakeKey(name);
  const uint32_t hash = HashOf(key);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.entry == 0) return Add(key, hash, slot);
    Entry& entry = entries_[slot.entry - 1];
    if (slot.hash == hash && entry.key_length == key.size() &&
        std::u16string_view(keys_).substr(entry.key_start, entry.key_length) == key) {
      return entry;
    }
  }
}

CBinarySearchTree::Entry& CBinarySearchTree::Add(std::u16string_view key, uint32_t hash,
                                                 Slot& slot) {
  constexpr size_t kMostCharacters = std::numeric_limits<uint32_t>::max();
  if (keys_.size() + key.size() > kMostCharacters || entries_.size() >= kMostCharacters) {
    throw std::length_error("A directory holds more names than it can count");
  }
  Entry& entry = entries_.emplace_back(static_cast<uint32_t>(keys_.size()),
                                       static_cast<uint32_t>(key.size()), 0);
  keys_.append(key);
  slot = {.hash = hash, .entry = static_cast<uint32_t>(entries_.size())};
  return entry;
}

void CBinarySearchTree::Grow(size_t names) {
  const size_t wanted = (kLoadDenominator * names + kLoadNumerator - 1) / kLoadNumerator;
  std::vector<Slot> old(std::bit_ceil(std::max(kFewestSlots, wanted)));
  old.swap(slots_);
  entries_.reserve(names);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace vorx
