#include "platform/registry.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

HKEY PredefinedKey(RegistryRoot root) {
  if (root == RegistryRoot::ClassesRoot) return HKEY_CLASSES_ROOT;
  if (root == RegistryRoot::CurrentUser) return HKEY_CURRENT_USER;
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_DYN_DATA;
}

// `get_name` is called with an index, a buffer and the buffer's length.
SystemError ListNames(std::vector<std::u16string>* names, auto get_name) {
  constexpr DWORD kLongestName = 16383;
  std::u16string buffer(kLongestName + 1, u'\0');
  names->clear();
  for (DWORD index = 0;; ++index) {
    DWORD length = buffer.size();
    const LSTATUS status = get_name(index, AsWide(buffer.data()), &length);
    if (status != ERROR_SUCCESS) return status == ERROR_NO_MORE_ITEMS ? kSuccess : status;
    names->push_back(buffer.substr(0, length));
  }
}

}  // namespace

struct RegistryKey::Handle {
  Handle(HKEY key, bool owned) : key(key), owned(owned) {}
  Handle(const Handle&) = delete;
  ~Handle() {
    if (owned) RegCloseKey(key);
  }

  const HKEY key;
  const bool owned;
};

RegistryKey::RegistryKey(RegistryRoot root) {
  // HKEY_CURRENT_USER stays with the process's user when a thread impersonates another.
  HKEY user = nullptr;
  const bool opened = root == RegistryRoot::CurrentUser &&
                      RegOpenCurrentUser(KEY_ALL_ACCESS, &user) == ERROR_SUCCESS;
  handle_ = std::make_shared<Handle>(opened ? user : PredefinedKey(root), opened);
}

SystemError RegistryKey::Open(std::u16string_view path, RegistryRights rights,
                              RegistryKey* key) const {
  if (!handle_) return kErrorInvalidHandle;
  HKEY opened = nullptr;
  const LSTATUS status =
      RegOpenKeyExW(handle_->key, AsWide(std::u16string(path)), 0, ToNumber(rights), &opened);
  if (status == ERROR_SUCCESS) key->handle_ = std::make_shared<Handle>(opened, true);
  return status;
}

SystemError RegistryKey::Create(std::u16string_view path, RegistryRights rights,
                                RegistryKey* key) const {
  if (!handle_) return kErrorInvalidHandle;
  HKEY opened = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(handle_->key, AsWide(std::u16string(path)), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, ToNumber(rights), nullptr, &opened, nullptr);
  if (status == ERROR_SUCCESS) key->handle_ = std::make_shared<Handle>(opened, true);
  return status;
}

SystemError RegistryKey::Query(std::u16string_view name, RegistryValue* value) const {
  if (!handle_) return kErrorInvalidHandle;
  constexpr DWORD kUsualSize = 256;
  std::vector<uint8_t> bytes;
  DWORD size = kUsualSize;
  DWORD type = REG_NONE;
  LSTATUS status;
  do {
    bytes.resize(size);
    status = RegQueryValueExW(handle_->key, AsWide(std::u16string(name)), nullptr, &type,
                              bytes.data(), &size);
  } while (status == ERROR_MORE_DATA && size > bytes.size());
  if (status != ERROR_SUCCESS) return status;
  bytes.resize(size);
  *value = {static_cast<RegistryType>(type), std::move(bytes)};
  return kSuccess;
}

SystemError RegistryKey::Set(std::u16string_view name, const RegistryValue& value) const {
  if (!handle_) return kErrorInvalidHandle;
  // The system looks one character past a text that has no terminator.
  std::vector<uint8_t> padded = value.bytes;
  padded.resize(padded.size() + sizeof(wchar_t));
  return RegSetValueExW(handle_->key, AsWide(std::u16string(name)), 0, ToNumber(value.type),
                        padded.data(), value.bytes.size());
}

SystemError RegistryKey::DeleteValue(std::u16string_view name) const {
  if (!handle_) return kErrorInvalidHandle;
  return RegDeleteValueW(handle_->key, AsWide(std::u16string(name)));
}

SystemError RegistryKey::ListSubKeys(std::vector<std::u16string>* names) const {
  if (!handle_) return kErrorInvalidHandle;
  return ListNames(names, [&](DWORD index, wchar_t* name, DWORD* length) {
    return RegEnumKeyExW(handle_->key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

SystemError RegistryKey::ListValues(std::vector<std::u16string>* names) const {
  if (!handle_) return kErrorInvalidHandle;
  return ListNames(names, [&](DWORD index, wchar_t* name, DWORD* length) {
    return RegEnumValueW(handle_->key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

SystemError RegistryKey::DeleteLeaf(std::u16string_view path) const {
  if (!handle_) return kErrorInvalidHandle;
  return RegDeleteKeyW(handle_->key, AsWide(std::u16string(path)));
}

}  // namespace vorx::platform
