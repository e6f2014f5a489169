#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorx {

// The names in use in one directory, and how often each was asked for. Case matters unless the
// names are for readers that ignore it.
//
// The names lie one after another in one text, and an open table of their hashes finds them: a
// directory of many thousand names costs a few blocks, and looking one up touches one slot of the
// table, which is small enough to stay in the cache, and only when the hashes agree the name.
class CBinarySearchTree {
 public:
  CBinarySearchTree() = default;
  explicit CBinarySearchTree(bool ignores_case) : ignores_case_(ignores_case) {}

  // Makes room for this many names, so that the table need not grow while they come.
  void Reserve(size_t names);

  // Counts the name. Answers 1 when it is new, 2 the second time, and so on.
  uint32_t AddName(std::u16string_view name);
  // Counts the name only when it is new, and answers whether it was.
  bool AddNewName(std::u16string_view name);

  // Readers drop final dots, so a file that differs only in those would hide another; Windows
  // takes long names that differ only in case for one.
  std::u16string KeyOf(std::u16string_view name) const;

 private:
  friend class CNameAssignerBase;

  // Where the table of hashes points to: one for each key, in the order of their coming.
  struct Entry {
    uint32_t key_start;
    uint32_t key_length;
    uint32_t count;  // 0 while a new key has not been counted yet
  };
  struct Slot {
    uint32_t hash;
    uint32_t entry;  // 1 more than the entry's place, so that 0 marks a free slot
  };

  // The entry of the name's key, made and placed when the key is new.
  Entry& Find(std::u16string_view name);
  Entry& Add(std::u16string_view key, uint32_t hash, Slot& slot);
  std::u16string_view MakeKey(std::u16string_view name);
  void Grow(size_t names);

  bool ignores_case_ = false;
  std::u16string keys_;  // every key once, one after another
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // a power of two of them, at most two thirds in use
  std::u16string key_;       // the key of the name being looked up
  // For each run of numbered names, known by its first member: how many of them are surely taken.
  std::unordered_map<std::u16string, uint32_t> taken_numbers_;
  // How many more guesses at a free number may fail; see CNameAssignerBase::MakeUniqueName().
  uint32_t spare_guesses_ = 4096;
};

}  // namespace vorx
