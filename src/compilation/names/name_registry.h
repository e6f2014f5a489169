#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vorx {

// The names in use in one directory, compared exactly, and how often each was asked for.
class NameRegistry {
 public:
  // Counts the name. Answers 1 when it is new, 2 the second time, and so on.
  uint32_t AddName(const std::u16string& name) { return ++counts_[name]; }

 private:
  friend class CNameAssignerBase;

  std::unordered_map<std::u16string, uint32_t> counts_;
  // For each run of numbered names, known by its first member: how many of them are surely taken.
  std::unordered_map<std::u16string, uint32_t> taken_numbers_;
  // How many more guesses at a free number may fail; see CNameAssignerBase::MakeUniqueName().
  uint32_t spare_guesses_ = 4096;
};

}  // namespace vorx
