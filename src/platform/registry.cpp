/*
 * Packs numbers and texts into the raw bytes of registry values, reads them back, and builds the
 * checked deletions on opening, listing and deleting a single key. The readers go by the bytes
 * alone, so they cope with odd sizes and missing terminators.
 */
#include "platform/registry.h"

#include <algorithm>
#include <span>

namespace vorx::platform {
namespace {

template <typename T>
RegistryValue FromUnits(RegistryType type, std::span<const T> units) {
  const auto* first = reinterpret_cast<const uint8_t*>(units.data());
  return {type, {first, first + units.size_bytes()}};
}

// Copies the bytes instead of casting them, as they need not be aligned for char16_t. An odd last
// byte is dropped: 5 bytes give 2 characters.
std::u16string AllCharacters(const std::vector<uint8_t>& bytes) {
  std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
  std::copy_n(bytes.begin(), text.size() * sizeof(char16_t),
              reinterpret_cast<uint8_t*>(text.data()));
  return text;
}

// Only the part before the first null counts, and it needs something other than backslashes. ""
// and "\\" would mean the open key itself.
bool NamesSubKey(std::u16string_view path) {
  return path.substr(0, path.find(u'\0')).find_first_not_of(u'\\') != path.npos;
}

}  // namespace

RegistryValue RegistryValue::Dword(uint32_t number) {
  return FromUnits<uint32_t>(RegistryType::Dword, {&number, 1});
}

RegistryValue RegistryValue::Qword(uint64_t number) {
  return FromUnits<uint64_t>(RegistryType::Qword, {&number, 1});
}

RegistryValue RegistryValue::String(std::u16string_view text) {
  return FromUnits<char16_t>(RegistryType::String, std::u16string(text) + u'\0');
}

RegistryValue RegistryValue::MultiString(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const std::u16string& text : texts) {
    if (!text.empty()) joined += text + u'\0';
  }
  // The last null ends the list: "a", "", "b" become a, null, b, null, null.
  return FromUnits<char16_t>(RegistryType::MultiString, joined + u'\0');
}

std::optional<uint32_t> RegistryValue::AsDword() const {
  uint32_t number = 0;
  // A shorter value fills the low bytes and the rest stay zero, so 34 12 reads as 0x1234 and no
  // bytes as 0.
  if (bytes.size() > sizeof number) return std::nullopt;
  std::ranges::copy(bytes, reinterpret_cast<uint8_t*>(&number));
  return number;
}

std::u16string RegistryValue::AsString() const { return AllCharacters(bytes).c_str(); }

std::vector<std::u16string> RegistryValue::AsMultiString() const {
  const std::u16string all = AllCharacters(bytes);
  std::vector<std::u16string> texts;
  // Stops at an empty text or at the end of the data. With a, null, b, null, null it visits 0 and
  // 2 and stops at 4.
  for (size_t at = 0; at < all.size() && all[at] != 0; at += texts.back().size() + 1) {
    texts.emplace_back(all.c_str() + at);
  }
  return texts;
}

SystemError RegistryKey::DeleteSubKey(std::u16string_view path) const {
  return NamesSubKey(path) ? DeleteLeaf(path) : kErrorInvalidParameter;
}

SystemError RegistryKey::DeleteTree(std::u16string_view path) const {
  if (!NamesSubKey(path)) return kErrorInvalidParameter;
  RegistryKey key;
  std::vector<std::u16string> children;
  SystemError error = Open(path, RegistryRights::Read, &key);
  if (error == kSuccess) error = key.ListSubKeys(&children);
  // Children go first, since DeleteLeaf() is for a key with nothing below it. The first error
  // stops the rest, but what is already deleted stays so.
  for (const std::u16string& child : children) {
    if (error == kSuccess) error = key.DeleteTree(child);
  }
  return error == kSuccess ? DeleteLeaf(path) : error;
}

}  // namespace vorx::platform
