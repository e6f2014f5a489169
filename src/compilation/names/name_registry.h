#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vorx {

// The names in use in one directory, and how often each was asked for. Case matters.
class CBinarySearchTree {
 public:
  // Counts the name. Answers 1 when it is new, 2 the second time, and so on.
  uint32_t AddName(const std::u16string& name) { return ++counts_[KeyOf(name)]; }

  // Readers drop final dots, so a file that differs only in those would hide another.
  static std::u16string KeyOf(const std::u16string& name) {
    return name.substr(0, name.find_last_not_of(u'.') + 1);
  }

 private:
  friend class CNameAssignerBase;

  std::unordered_map<std::u16string, uint32_t> counts_;
  // For each run of numbered names, known by its first member: how many of them are surely taken.
  std::unordered_map<std::u16string, uint32_t> taken_numbers_;
  // How many more guesses at a free number may fail; see CNameAssignerBase::MakeUniqueName().
  uint32_t spare_guesses_ = 4096;
};

}  // namespace vorx
