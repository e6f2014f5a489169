// The Windows registry. On Linux it lives in memory: it starts empty and ends with the process.
// Names ignore case, and a path has backslashes between its names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flags.h"
#include "platform/system_error.h"

namespace vorx::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, DynamicData };

enum class RegistryRights : uint32_t {
  QueryValue = 0x1,
  SetValue = 0x2,
  CreateSubKey = 0x4,
  EnumerateSubKeys = 0x8,
  Read = 0x20019,
  Write = 0x20006,
};
VORX_FLAG_OPERATORS(RegistryRights);

enum class RegistryType : uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  Dword = 4,
  MultiString = 7,
  Qword = 11,
};

struct RegistryValue {
  static RegistryValue Dword(uint32_t number);
  static RegistryValue Qword(uint64_t number);
  static RegistryValue String(std::u16string_view text);
  // Empty texts are left out, since one would end the list.
  static RegistryValue MultiString(const std::vector<std::u16string>& texts);

  // These read the bytes whatever the type, and do not rely on a terminator.
  std::optional<uint32_t> AsDword() const;  // nothing for more than four bytes
  std::u16string AsString() const;
  std::vector<std::u16string> AsMultiString() const;

  bool operator==(const RegistryValue&) const = default;

  RegistryType type = RegistryType::None;
  std::vector<uint8_t> bytes;
};

// An open key. Copies share it, and the last one closes it. Without a key, every operation fails
// with kErrorInvalidHandle.
class RegistryKey {
 public:
  RegistryKey() = default;
  explicit RegistryKey(RegistryRoot root);

  explicit operator bool() const { return handle_ != nullptr; }

  // `key` stays as it is on failure. Create() also makes the missing keys along the path.
  SystemError Open(std::u16string_view path, RegistryRights rights, RegistryKey* key) const;
  SystemError Create(std::u16string_view path, RegistryRights rights, RegistryKey* key) const;

  SystemError Query(std::u16string_view name, RegistryValue* value) const;
  SystemError Set(std::u16string_view name, const RegistryValue& value) const;
  SystemError DeleteValue(std::u16string_view name) const;

  SystemError ListSubKeys(std::vector<std::u16string>* names) const;
  SystemError ListValues(std::vector<std::u16string>* names) const;

  // Deletes a key that has no sub-keys, or one with all that is below it. A path that names no
  // sub-key is refused.
  SystemError DeleteSubKey(std::u16string_view path) const;
  SystemError DeleteTree(std::u16string_view path) const;

 private:
  struct Handle;

  SystemError DeleteLeaf(std::u16string_view path) const;

  std::shared_ptr<Handle> handle_;
};

}  // namespace vorx::platform
