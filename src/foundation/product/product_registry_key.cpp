#include "foundation/product/product_registry_key.h"

namespace vorx {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

void Check(platform::SystemError error) {
  if (error != platform::kSuccess) throw CVorxSXSError(error, ProductErrorArea::Registry);
}

RegistryKey RootOf(Hive hive) {
  if (hive == Hive::LocalMachine) return RegistryKey(RegistryRoot::LocalMachine);
  if (hive == Hive::CurrentUser) return RegistryKey(RegistryRoot::CurrentUser);
  if (hive == Hive::ClassesRoot) return RegistryKey(RegistryRoot::ClassesRoot);
  throw CVorxSXSError(kErrorInvalidAccess, ProductErrorArea::Registry);
}

}  // namespace

std::u16string JoinKeyPath(std::u16string_view path, std::u16string_view name) {
  std::u16string joined(path);
  if (!path.empty() && !name.empty()) {
    if (!path.ends_with(u'\\')) joined += u'\\';
    if (name.starts_with(u'\\')) name.remove_prefix(1);
  }
  return joined.append(name);
}

ProductRegistryKey ProductRegistryKey::SubKey(Text name) const {
  return {hive_, JoinKeyPath(path_, name), rights_};
}

void ProductRegistryKey::Create() {
  if (!key_) Check(RootOf(hive_).Create(path_, rights_, &key_));
}

const RegistryKey& ProductRegistryKey::Opened() {
  if (!key_) Check(RootOf(hive_).Open(path_, rights_, &key_));
  return key_;
}

bool ProductRegistryKey::Exists() {
  return CallAsHResult([this] { Open(); }) == kResultOk;
}

void ProductRegistryKey::Set(Text name, const RegistryValue& value) {
  Check(Opened().Set(name, value));
}

void ProductRegistryKey::SetDWord(Text name, uint32_t value) {
  Set(name, RegistryValue::Dword(value));
}

void ProductRegistryKey::SetQWord(Text name, uint64_t value) {
  Set(name, RegistryValue::Qword(value));
}

void ProductRegistryKey::SetString(Text name, Text value) {
  Set(name, RegistryValue::String(value));
}

void ProductRegistryKey::SetBinary(Text name, std::span<const uint8_t> bytes) {
  Set(name, {RegistryType::Binary, {bytes.begin(), bytes.end()}});
}

void ProductRegistryKey::SetMultiString(Text name, const std::vector<std::u16string>& texts) {
  Set(name, RegistryValue::MultiString(texts));
}

bool ProductRegistryKey::ValueExists(Text name) {
  RegistryValue value;
  return Opened().Query(name, &value) == platform::kSuccess;
}

RegistryValue ProductRegistryKey::Query(Text name) {
  RegistryValue value;
  Check(Opened().Query(name, &value));
  return value;
}

RegistryValue ProductRegistryKey::Query(Text name, RegistryType type) {
  RegistryValue value = Query(name);
  if (value.type != type) Check(kErrorTypeMismatch);
  return value;
}

uint32_t ProductRegistryKey::QueryDWord(Text name) {
  const std::optional<uint32_t> number = Query(name, RegistryType::Dword).AsDword();
  if (!number) Check(kErrorTypeMismatch);
  return *number;
}

std::u16string ProductRegistryKey::QueryString(Text name) {
  return Query(name, RegistryType::String).AsString();
}

std::vector<uint8_t> ProductRegistryKey::QueryBinary(Text name) {
  return Query(name, RegistryType::Binary).bytes;
}

std::vector<std::u16string> ProductRegistryKey::QueryMultiString(Text name) {
  return Query(name, RegistryType::MultiString).AsMultiString();
}

std::vector<std::u16string> ProductRegistryKey::GetSubKeyNames() {
  std::vector<std::u16string> names;
  Check(Opened().ListSubKeys(&names));
  return names;
}

std::vector<std::u16string> ProductRegistryKey::GetValueNames() {
  std::vector<std::u16string> names;
  Check(Opened().ListValues(&names));
  return names;
}

void ProductRegistryKey::DeleteValue(Text name) { Check(Opened().DeleteValue(name)); }
void ProductRegistryKey::DeleteSubKey(Text name) { Check(Opened().DeleteSubKey(name)); }
void ProductRegistryKey::DeleteTree(Text name) { Check(Opened().DeleteTree(name)); }

}  // namespace vorx
