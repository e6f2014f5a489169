#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace vorx {

// A settings store under one key of the current user's registry. It keeps only what differs from
// the defaults that its readers named. Until a base key is open, readers answer their defaults and
// writers false. An object belongs to one thread.
class CRegistryAccess {
 public:
  using Text = std::u16string_view;

  CRegistryAccess() = default;
  ~CRegistryAccess();
  CRegistryAccess(const CRegistryAccess&) = delete;
  CRegistryAccess& operator=(const CRegistryAccess&) = delete;

  // Makes the key when it is missing. The whole of the user's registry is not a base key.
  bool OpenBaseKey(Text path);
  // Makes the destructor delete all sub-keys of the base key.
  void SetPurgeOnClose() { purge_on_close_ = true; }

  // These do not look at the stored type.
  uint32_t ReadDWORD(Text sub_key, Text name, uint32_t default_value);
  std::u16string ReadString(Text sub_key, Text name, Text default_value);
  // Writing the default that the last reader named deletes the value.
  bool WriteDWORD(Text sub_key, Text name, uint32_t value);
  bool WriteString(Text sub_key, Text name, Text value);

  std::optional<std::vector<uint8_t>> ReadBinary(Text sub_key, Text name) const;
  bool WriteBinary(Text sub_key, Text name, std::span<const uint8_t> bytes);
  // Nothing for a value of another type.
  std::optional<std::vector<std::u16string>> ReadMultiString(Text sub_key, Text name) const;
  bool WriteMultiString(Text sub_key, Text name, const std::vector<std::u16string>& texts);

  // Also deletes the sub-key when that leaves it empty. True when the value is not there any more.
  bool DeleteValue(Text sub_key, Text name);

  std::optional<std::u16string> EnumSubKey(Text sub_key, size_t index) const;
  // These two delete only a key without sub-keys.
  bool DeleteKey(Text sub_key);
  bool DeleteSubKey(Text sub_key, Text child);
  bool DeleteTree(Text sub_key);
  // Sub-keys named `kept_name` stay at every depth, and with them the keys above them.
  static void DeleteAllSubKeysExcept(const platform::RegistryKey& key, Text kept_name);

  // A list of names that the store keeps for its owner.
  void AddName(Text name) { names_.emplace_back(name); }
  void RemoveName(Text name) { std::erase(names_, name); }
  const std::vector<std::u16string>& GetNames() const { return names_; }

 private:
  using ValuePath = std::pair<std::u16string, std::u16string>;
  using Defaults = std::map<ValuePath, platform::RegistryValue>;

  bool WriteUnlessDefault(const Defaults& defaults, Text sub_key, Text name,
                          const platform::RegistryValue& value);

  platform::RegistryKey base_;
  Defaults number_defaults_;
  Defaults text_defaults_;
  std::vector<std::u16string> names_;
  bool purge_on_close_ = false;
};

}  // namespace vorx
