/*
 * Wraps a registry key so that failures turn into defaults or false. The constructor opens or
 * creates the key, the typed readers all go through GetValue(), and the typed writers through
 * SetValue().
 */
#include "support/registry_key.h"

namespace vorx {

using platform::kSuccess;
using platform::RegistryRights;
using platform::RegistryType;
using platform::RegistryValue;

// The status of Create() or Open() is dropped here; callers who need to know ask IsValid().
FReg::FReg(const platform::RegistryKey& parent, std::u16string_view sub_key, bool create) {
  if (create) {
    parent.Create(sub_key, RegistryRights::Read | RegistryRights::Write, &key_);
  } else {
    parent.Open(sub_key, RegistryRights::Read, &key_);
  }
}

std::optional<RegistryValue> FReg::GetValue(std::u16string_view name) const {
  RegistryValue value;
  if (key_.Query(name, &value) != kSuccess) return std::nullopt;
  return value;
}

uint32_t FReg::GetDWORD(std::u16string_view name, uint32_t default_value) const {
  const RegistryValue value = GetValue(name).value_or(RegistryValue());
  // The default covers three cases: no value, a value of another type, and a Dword whose data
  // AsDword() cannot read.
  return value.type == RegistryType::Dword ? value.AsDword().value_or(default_value)
                                           : default_value;
}

BinChar FReg::GetString(std::u16string_view name, std::u16string_view default_value) const {
  const RegistryValue value = GetValue(name).value_or(RegistryValue());
  const bool is_text =
      value.type == RegistryType::String || value.type == RegistryType::ExpandString;
  // An existing but empty text is returned as it is; the default does not replace it.
  return is_text ? value.AsString() : std::u16string(default_value);
}

// Const because it changes the registry and not this object.
bool FReg::SetValue(std::u16string_view name, const RegistryValue& value) const {
  return key_.Set(name, value) == kSuccess;
}

bool FReg::SetDWORD(std::u16string_view name, uint32_t value) const {
  return SetValue(name, RegistryValue::Dword(value));
}

bool FReg::SetString(std::u16string_view name, std::u16string_view value) const {
  return SetValue(name, RegistryValue::String(value));
}

std::vector<BinChar> FReg::FindKeys(std::u16string_view pattern) const {
  std::vector<std::u16string> names;
  // The status is not looked at, so a key that cannot be listed yields no error, just whatever
  // names were filled in.
  key_.ListSubKeys(&names);
  std::erase_if(names, [&](const std::u16string& name) { return !MatchesWildcard(name, pattern); });
  return {names.begin(), names.end()};
}

}  // namespace vorx
