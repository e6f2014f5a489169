#pragma once

#include <span>

#include "foundation/product/product_error.h"
#include "platform/registry.h"

namespace vorx {

enum class Hive : uint32_t { LocalMachine = 1, CurrentUser = 2, ClassesRoot = 3 };

// A registry key of a product, opened on first use. Every failure throws CVorxSXSError. An object
// belongs to one thread.
class ProductRegistryKey {
 public:
  using Text = std::u16string_view;
  using Rights = platform::RegistryRights;

  // Reading, creating sub-keys and changing who may do what.
  static constexpr Rights kDefaultRights{0xE003D};

  ProductRegistryKey(Hive hive, std::u16string path, Rights rights = kDefaultRights)
      : hive_(hive), path_(std::move(path)), rights_(rights) {}
  // A copy is not open.
  ProductRegistryKey(const ProductRegistryKey& other)
      : ProductRegistryKey(other.hive_, other.path_, other.rights_) {}
  ProductRegistryKey& operator=(const ProductRegistryKey&) = delete;

  const std::u16string& path() const { return path_; }
  ProductRegistryKey SubKey(Text name) const;

  void Create();
  void Open() { Opened(); }
  void Close() { key_ = {}; }
  // Whether the key can be opened.
  bool Exists();

  void SetDWord(Text name, uint32_t value);
  void SetQWord(Text name, uint64_t value);
  void SetBool(Text name, bool value) { SetDWord(name, value); }
  void SetString(Text name, Text value);
  void SetBinary(Text name, std::span<const uint8_t> bytes);
  void SetMultiString(Text name, const std::vector<std::u16string>& texts);

  bool ValueExists(Text name);
  // The value with its type and size.
  platform::RegistryValue Query(Text name);
  // These insist on their type.
  uint32_t QueryDWord(Text name);
  std::u16string QueryString(Text name);
  std::vector<uint8_t> QueryBinary(Text name);
  std::vector<std::u16string> QueryMultiString(Text name);

  std::vector<std::u16string> GetSubKeyNames();
  std::vector<std::u16string> GetValueNames();

  void DeleteValue(Text name);
  void DeleteSubKey(Text name);
  void DeleteTree(Text name);

 private:
  const platform::RegistryKey& Opened();
  platform::RegistryValue Query(Text name, platform::RegistryType type);
  void Set(Text name, const platform::RegistryValue& value);

  const Hive hive_;
  const std::u16string path_;
  const Rights rights_;
  platform::RegistryKey key_;
};

// The two with one backslash between them.
std::u16string JoinKeyPath(std::u16string_view path, std::u16string_view name);

}  // namespace vorx
