/*
 * Stores typed values in sub-keys of one open base key and opens the sub-key anew for nearly every
 * call. Reading a number or a text records its default under the sub-key and value name, and a
 * later write compares with that record to choose between storing the value and deleting it.
 * Deleting the last value of a sub-key tries to remove the sub-key too, so settings that return to
 * their defaults leave no empty keys behind.
 */
#include "foundation/settings/registry_access.h"

#include "support/registry_key.h"

namespace vorx {

using platform::kSuccess;
using platform::RegistryKey;
using platform::RegistryRights;
using platform::RegistryType;
using platform::RegistryValue;

// The base key itself and the values directly in it stay.
CRegistryAccess::~CRegistryAccess() {
  if (!purge_on_close_) return;
  for (const BinChar& name : FReg(base_, u"").FindKeys()) DeleteTree(name);
}

bool CRegistryAccess::OpenBaseKey(Text path) {
  // A path of nothing but backslashes trims to nothing. It would make the root of the user's
  // registry the base key, and a purge would then delete everything below that.
  if (Trim(path, u"\\").empty()) return false;
  using enum RegistryRights;
  const RegistryRights rights = QueryValue | SetValue | CreateSubKey | EnumerateSubKeys;
  return RegistryKey(RegistryRoot::CurrentUser).Create(path, rights, &base_) == kSuccess;
}

uint32_t CRegistryAccess::ReadDWORD(Text sub_key, Text name, uint32_t default_value) {
  // Recorded even when a value is stored, because a later write needs it: after a read with
  // default 5, writing 5 deletes the value and writing 6 stores it. A further read with another
  // default replaces the record.
  number_defaults_[ValuePath(sub_key, name)] = RegistryValue::Dword(default_value);
  const std::optional<RegistryValue> value = FReg(base_, sub_key).GetValue(name);
  return value ? value->AsDword().value_or(default_value) : default_value;
}

std::u16string CRegistryAccess::ReadString(Text sub_key, Text name, Text default_value) {
  // Texts have a map of their own, so a number default for the same path stays untouched.
  text_defaults_[ValuePath(sub_key, name)] = RegistryValue::String(default_value);
  const std::optional<RegistryValue> value = FReg(base_, sub_key).GetValue(name);
  return value ? value->AsString() : std::u16string(default_value);
}

bool CRegistryAccess::WriteDWORD(Text sub_key, Text name, uint32_t value) {
  return WriteUnlessDefault(number_defaults_, sub_key, name, RegistryValue::Dword(value));
}

bool CRegistryAccess::WriteString(Text sub_key, Text name, Text value) {
  return WriteUnlessDefault(text_defaults_, sub_key, name, RegistryValue::String(value));
}

bool CRegistryAccess::WriteUnlessDefault(const Defaults& defaults, Text sub_key, Text name,
                                         const RegistryValue& value) {
  // Without a recorded default the value is stored, whatever it is. The lookup is exact, so a path
  // spelled in another case finds no default.
  const auto known = defaults.find(ValuePath(sub_key, name));
  if (known != defaults.end() && known->second == value) return DeleteValue(sub_key, name);
  return FReg(base_, sub_key, /*create=*/true).SetValue(name, value);
}

std::optional<std::vector<uint8_t>> CRegistryAccess::ReadBinary(Text sub_key, Text name) const {
  const std::optional<RegistryValue> value = FReg(base_, sub_key).GetValue(name);
  return value ? std::optional(value->bytes) : std::nullopt;
}

bool CRegistryAccess::WriteBinary(Text sub_key, Text name, std::span<const uint8_t> bytes) {
  return FReg(base_, sub_key, /*create=*/true)
      .SetValue(name, {RegistryType::Binary, {bytes.begin(), bytes.end()}});
}

std::optional<std::vector<std::u16string>> CRegistryAccess::ReadMultiString(Text sub_key,
                                                                            Text name) const {
  const std::optional<RegistryValue> value = FReg(base_, sub_key).GetValue(name);
  if (!value || value->type != RegistryType::MultiString) return std::nullopt;
  return value->AsMultiString();
}

bool CRegistryAccess::WriteMultiString(Text sub_key, Text name,
                                       const std::vector<std::u16string>& texts) {
  return FReg(base_, sub_key, /*create=*/true).SetValue(name, RegistryValue::MultiString(texts));
}

bool CRegistryAccess::DeleteValue(Text sub_key, Text name) {
  RegistryKey key;
  platform::SystemError error =
      base_.Open(sub_key, RegistryRights::QueryValue | RegistryRights::SetValue, &key);
  if (error == kSuccess) error = key.DeleteValue(name);
  // "Not found" counts as success, because the value is absent either way. Writing a default over
  // a value that was never stored therefore answers true.
  if (error != kSuccess) return error == platform::kErrorFileNotFound;

  std::vector<std::u16string> values;
  // The result is ignored on purpose: a sub-key that still has sub-keys is refused and stays, but
  // the value is gone all the same.
  if (key.ListValues(&values) == kSuccess && values.empty()) DeleteKey(sub_key);
  return true;
}

std::optional<std::u16string> CRegistryAccess::EnumSubKey(Text sub_key, size_t index) const {
  // The names are listed afresh on each call, so deleting a sub-key between two calls can shift
  // the indices of the others.
  const std::vector<BinChar> names = FReg(base_, sub_key).FindKeys();
  if (index >= names.size()) return std::nullopt;
  return names[index];
}

bool CRegistryAccess::DeleteKey(Text sub_key) { return base_.DeleteSubKey(sub_key) == kSuccess; }

bool CRegistryAccess::DeleteSubKey(Text sub_key, Text child) {
  RegistryKey parent;
  base_.Open(sub_key, RegistryRights::Read | RegistryRights::Write, &parent);
  return parent.DeleteSubKey(child) == kSuccess;
}

bool CRegistryAccess::DeleteTree(Text sub_key) { return base_.DeleteTree(sub_key) == kSuccess; }

void CRegistryAccess::DeleteAllSubKeysExcept(const RegistryKey& key, Text kept_name) {
  for (const BinChar& name : FReg(key, u"").FindKeys()) {
    // The kept key is not entered, so everything below it survives as well.
    if (EqualsNoCase(name, kept_name)) continue;
    DeleteAllSubKeysExcept(FReg(key, name), kept_name);
    // Children go first because a key with sub-keys cannot be deleted. The same refusal protects
    // the keys above a kept one: with A\B and A\Kept, B goes, Kept is skipped and deleting A
    // fails.
    key.DeleteSubKey(name);
  }
}

}  // namespace vorx
