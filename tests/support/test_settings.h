#pragma once

#include <map>

#include "support/settings.h"

namespace vorx::test {

// A settings object that remembers what is written to it. It is registered while it lives.
class TestSettings : public CVorxPortab {
 public:
  TestSettings() { SetVorxPortab(this); }
  ~TestSettings() override { SetVorxPortab(previous_); }

  int32_t GetInt(std::u16string_view section, std::u16string_view key,
                 int32_t default_value) override {
    const auto found = numbers_.find(Name(section, key));
    return found == numbers_.end() ? default_value : found->second;
  }
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view default_value) override {
    const auto found = texts_.find(Name(section, key));
    return found == texts_.end() ? std::u16string(default_value) : found->second;
  }
  void SetInt(std::u16string_view section, std::u16string_view key, int32_t value) override {
    numbers_[Name(section, key)] = value;
  }
  void SetString(std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) override {
    texts_[Name(section, key)] = value;
  }

 private:
  using Name = std::pair<std::u16string, std::u16string>;

  CVorxPortab* const previous_ = GetVorxPortab();
  std::map<Name, int32_t> numbers_;
  std::map<Name, std::u16string> texts_;
};

}  // namespace vorx::test
