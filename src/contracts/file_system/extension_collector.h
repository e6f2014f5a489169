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

  int32_t GetExtensionCount() override {
    return first_ ? static_cast<int32_t>(1 + more_.size()) : 0;
  }

  Extension* GetExtension(int32_t index) override {
    if (index == 0) return first_.get();
    const auto later = static_cast<size_t>(index) - 1;
    return later < more_.size() ? more_[later].get() : nullptr;
  }

  Extension* FindExtension(ExtensionType type) override {
    if (!first_) return nullptr;
    if (first_->GetType() == type) return first_.get();
    for (const VorxPtr<Extension>& extension : more_) {
      if (extension->GetType() == type) return extension.get();
    }
    return nullptr;
  }

  // Ignores null.
  void AddExtension(VorxPtr<Extension> extension) {
    if (!extension) return;
    if (first_) {
      more_.push_back(std::move(extension));
    } else {
      first_ = std::move(extension);
    }
  }

  // Hands the extension back; null when it is not in the list.
  VorxPtr<Extension> RemoveExtension(const Extension* extension) {
    if (!extension) return nullptr;
    if (first_.get() == extension) {
      VorxPtr<Extension> removed = std::move(first_);
      if (!more_.empty()) {
        first_ = std::move(more_.front());
        more_.erase(more_.begin());
      }
      return removed;
    }
    const auto found = std::ranges::find(more_, extension, &VorxPtr<Extension>::get);
    if (found == more_.end()) return nullptr;
    VorxPtr<Extension> removed = std::move(*found);
    more_.erase(found);
    return removed;
  }

 private:
  // Most holders have one extension, which then costs no block of its own.
  VorxPtr<Extension> first_;
  std::vector<VorxPtr<Extension>> more_;
};

}  // namespace vorx
