#include "platform/registry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/text_case.h"

namespace vorx::platform {
namespace {

constexpr SystemError kErrorKeyDeleted = 1018;

struct Node {
  std::map<std::u16string, std::shared_ptr<Node>, LessNoCase> children;
  std::map<std::u16string, RegistryValue, LessNoCase> values;
  bool deleted = false;
};

struct Store {
  std::mutex mutex;
  std::map<RegistryRoot, std::shared_ptr<Node>> roots;
};

Store store;  // made at load, to outlast the application's exit handlers

// Null when a key along the path is missing and is not to be made.
std::shared_ptr<Node> Walk(std::shared_ptr<Node> node, std::u16string_view path, bool create) {
  while (!path.empty()) {
    const std::u16string name(path.substr(0, path.find(u'\\')));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    if (name.empty()) continue;
    if (!node->children.contains(name)) {
      if (!create) return nullptr;
      node->children[name] = std::make_shared<Node>();
    }
    node = node->children[name];
  }
  return node;
}

SystemError ListNames(const auto& map, std::vector<std::u16string>* names) {
  names->clear();
  for (const auto& [name, unused] : map) names->push_back(name);
  return kSuccess;
}

}  // namespace

struct RegistryKey::Handle {
  // Runs `operation` under the store's lock, if the key may be used that way.
  static SystemError Use(const RegistryKey& key, RegistryRights needed, auto operation) {
    if (!key) return kErrorInvalidHandle;
    const std::lock_guard lock(store.mutex);
    if (key.handle_->node->deleted) return kErrorKeyDeleted;
    if (!HasAll(key.handle_->rights, needed)) return kErrorAccessDenied;
    return operation(*key.handle_->node);
  }

  static SystemError Reach(const RegistryKey& from, std::u16string_view path, bool create,
                           RegistryRights rights, RegistryKey* key) {
    return Use(from, {}, [&](Node&) {
      const std::shared_ptr<Node> node = Walk(from.handle_->node, path, create);
      if (!node) return kErrorFileNotFound;
      key->handle_ = std::make_shared<Handle>(node, rights);
      return kSuccess;
    });
  }

  std::shared_ptr<Node> node;
  RegistryRights rights;
};

RegistryKey::RegistryKey(RegistryRoot root) {
  const std::lock_guard lock(store.mutex);
  std::shared_ptr<Node>& node = store.roots[root];
  if (!node) node = std::make_shared<Node>();
  handle_ = std::make_shared<Handle>(node, RegistryRights::Read | RegistryRights::Write);
}

SystemError RegistryKey::Open(std::u16string_view path, RegistryRights rights,
                              RegistryKey* key) const {
  return Handle::Reach(*this, path, /*create=*/false, rights, key);
}

SystemError RegistryKey::Create(std::u16string_view path, RegistryRights rights,
                                RegistryKey* key) const {
  return Handle::Reach(*this, path, /*create=*/true, rights, key);
}

SystemError RegistryKey::Query(std::u16string_view name, RegistryValue* value) const {
  return Handle::Use(*this, RegistryRights::QueryValue, [&](Node& node) {
    const auto found = node.values.find(name);
    if (found == node.values.end()) return kErrorFileNotFound;
    *value = found->second;
    return kSuccess;
  });
}

SystemError RegistryKey::Set(std::u16string_view name, const RegistryValue& value) const {
  return Handle::Use(*this, RegistryRights::SetValue, [&](Node& node) {
    node.values[std::u16string(name)] = value;
    return kSuccess;
  });
}

SystemError RegistryKey::DeleteValue(std::u16string_view name) const {
  return Handle::Use(*this, RegistryRights::SetValue, [&](Node& node) {
    return node.values.erase(std::u16string(name)) ? kSuccess : kErrorFileNotFound;
  });
}

SystemError RegistryKey::ListSubKeys(std::vector<std::u16string>* names) const {
  return Handle::Use(*this, RegistryRights::EnumerateSubKeys,
                     [&](Node& node) { return ListNames(node.children, names); });
}

SystemError RegistryKey::ListValues(std::vector<std::u16string>* names) const {
  return Handle::Use(*this, RegistryRights::QueryValue,
                     [&](Node& node) { return ListNames(node.values, names); });
}

SystemError RegistryKey::DeleteLeaf(std::u16string_view path) const {
  path = path.substr(0, path.find_last_not_of(u'\\') + 1);
  const size_t name_start = path.rfind(u'\\') + 1;
  return Handle::Use(*this, {}, [&](Node&) {
    const std::shared_ptr<Node> leaf = Walk(handle_->node, path, /*create=*/false);
    if (!leaf) return kErrorFileNotFound;
    if (!leaf->children.empty()) return kErrorAccessDenied;
    leaf->deleted = true;
    Walk(handle_->node, path.substr(0, name_start), /*create=*/false)
        ->children.erase(std::u16string(path.substr(name_start)));
    return kSuccess;
  });
}

}  // namespace vorx::platform
