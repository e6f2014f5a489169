// Lists of extensions, and typed look-ups in them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vorx/helpers.h"
#include "vorx/object.h"

namespace vorx {

// The base for an implementation of an extension interface.
template <typename Interface>
class ExtensionImpl : public VorxImplements<Interface> {
 public:
  std::remove_const_t<decltype(Interface::kType)> GetType() const override {
    return Interface::kType;
  }
};

// FindExtensionOf<IVorxFSExtPosix>(entry): the holder's first extension of that kind, or null.
template <typename Interface, typename Holder>
Interface* FindExtensionOf(Holder& holder) {
  return static_cast<Interface*>(holder.FindExtension(Interface::kType));
}

// Implements Base's three extension queries over a list that it owns, in the order of adding.
template <typename Base, typename Extension>
class CExtensionCollector : public Base {
 public:
  using Base::Base;
  using ExtensionType = decltype(std::declval<Extension>().GetType());

  int32_t GetExtensionCount() override { return static_cast<int32_t>(extensions_.size()); }

  Extension* GetExtension(int32_t index) override {
    return static_cast<size_t>(index) < extensions_.size() ? extensions_[index].get() : nullptr;
  }

  Extension* FindExtension(ExtensionType type) override {
    for (const VorxPtr<Extension>& extension : extensions_) {
      if (extension->GetType() == type) return extension.get();
    }
    return nullptr;
  }

  // Ignores null.
  void AddExtension(VorxPtr<Extension> extension) {
    if (extension) extensions_.push_back(std::move(extension));
  }

  // Hands the extension back; null when it is not in the list.
  VorxPtr<Extension> RemoveExtension(const Extension* extension) {
    const auto found = std::ranges::find(extensions_, extension, &VorxPtr<Extension>::get);
    if (found == extensions_.end()) return nullptr;
    VorxPtr<Extension> removed = std::move(*found);
    extensions_.erase(found);
    return removed;
  }

 private:
  std::vector<VorxPtr<Extension>> extensions_;
};

}  // namespace vorx
