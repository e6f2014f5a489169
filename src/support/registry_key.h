#pragma once

#include "platform/registry.h"
#include "support/text/bin_char.h"

namespace vorx {

using platform::RegistryRoot;

// A registry key for code that cares about values, not about why one is missing: where the key
// could not be opened, readers answer their default and writers false.
class FReg {
 public:
  // Without `create` the key is opened for reading. With it, it is made when missing and can be
  // written.
  FReg(const platform::RegistryKey& parent, std::u16string_view sub_key, bool create = false);
  FReg(RegistryRoot root, std::u16string_view sub_key, bool create = false)
      : FReg(platform::RegistryKey(root), sub_key, create) {}

  bool IsValid() const { return bool(key_); }
  operator const platform::RegistryKey&() const { return key_; }

  std::optional<platform::RegistryValue> GetValue(std::u16string_view name) const;
  // A value of another type counts as missing.
  uint32_t GetDWORD(std::u16string_view name, uint32_t default_value = 0) const;
  int32_t GetInt(std::u16string_view name, int32_t default_value = 0) const {
    return GetDWORD(name, default_value);
  }
  BinChar GetString(std::u16string_view name, std::u16string_view default_value = {}) const;

  bool SetValue(std::u16string_view name, const platform::RegistryValue& value) const;
  bool SetDWORD(std::u16string_view name, uint32_t value) const;
  bool SetString(std::u16string_view name, std::u16string_view value) const;

  // The names of the sub-keys that match a pattern of MatchesWildcard().
  std::vector<BinChar> FindKeys(std::u16string_view pattern = u"*") const;

 private:
  platform::RegistryKey key_;
};

}  // namespace vorx
