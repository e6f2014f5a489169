// Lists of extensions, and typed look-ups in them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>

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
    return first_ ? static_cast<int32_t>(1 + more_count_) : 0;
  }

  Extension* GetExtension(int32_t index) override {
    if (index == 0) return first_.get();
    const auto later = static_cast<size_t>(index) - 1;
    return later < more_count_ ? more_[later].get() : nullptr;
  }

  Extension* FindExtension(ExtensionType type) override {
    if (!first_) return nullptr;
    if (first_->GetType() == type) return first_.get();
    for (const VorxPtr<Extension>& extension : More()) {
      if (extension->GetType() == type) return extension.get();
    }
    return nullptr;
  }

  // Ignores null.
  void AddExtension(VorxPtr<Extension> extension) {
    if (!extension) return;
    if (!first_) {
      first_ = std::move(extension);
      return;
    }
    // The room is the next power of two: it grows where the count is one.
    if (std::has_single_bit(more_count_) || more_count_ == 0) {
      auto room = std::make_unique<VorxPtr<Extension>[]>(std::max<size_t>(1, 2 * more_count_));
      std::ranges::move(More(), room.get());
      more_ = std::move(room);
    }
    more_[more_count_++] = std::move(extension);
  }

  // Hands the extension back; null when it is not in the list.
  VorxPtr<Extension> RemoveExtension(const Extension* extension) {
    if (!extension) return nullptr;
    if (first_.get() == extension) {
      VorxPtr<Extension> removed = std::move(first_);
      if (more_count_ > 0) first_ = TakeMore(0);
      return removed;
    }
    const auto found = std::ranges::find(More(), extension, &VorxPtr<Extension>::get);
    if (found == More().end()) return nullptr;
    return TakeMore(static_cast<size_t>(found - More().begin()));
  }

 private:
  std::span<VorxPtr<Extension>> More() const { return {more_.get(), more_count_}; }

  VorxPtr<Extension> TakeMore(size_t index) {
    VorxPtr<Extension> taken = std::move(more_[index]);
    std::ranges::move(More().subspan(index + 1), more_.get() + index);
    more_[--more_count_].reset();
    return taken;
  }

  // Most holders have one extension, which then costs no block of its own; the others share one.
  VorxPtr<Extension> first_;
  std::unique_ptr<VorxPtr<Extension>[]> more_;
  uint32_t more_count_ = 0;
};

}  // namespace vorx
