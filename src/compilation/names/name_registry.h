#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text_case.h"

namespace vorx {

// The names in use in one directory, and how often each was asked for. Case matters unless the
// names are for readers that ignore it.
class CBinarySearchTree {
 public:
  CBinarySearchTree() = default;
  explicit CBinarySearchTree(bool ignores_case) : ignores_case_(ignores_case) {}

  // Counts the name. Answers 1 when it is new, 2 the second time, and so on.
  uint32_t AddName(std::u16string_view name) { return ++counts_[KeyOf(name)]; }

  // Readers drop final dots, so a file that differs only in those would hide another; Windows
  // takes long names that differ only in case for one.
  std::u16string KeyOf(std::u16string_view name) const {
    const std::u16string_view key = name.substr(0, name.find_last_not_of(u'.') + 1);
    return ignores_case_ ? ToUpper(key) : std::u16string(key);
  }

 private:
  bool ignores_case_ = false;
  friend class CNameAssignerBase;

  std::unordered_map<std::u16string, uint32_t> counts_;
  // For each run of numbered names, known by its first member: how many of them are surely taken.
  std::unordered_map<std::u16string, uint32_t> taken_numbers_;
  // How many more guesses at a free number may fail; see CNameAssignerBase::MakeUniqueName().
  uint32_t spare_guesses_ = 4096;
};

}  // namespace vorx
