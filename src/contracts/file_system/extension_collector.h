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
    return later < more_count_ ? More()[later].get() : nullptr;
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
    if (more_count_ == 0) {
      std::construct_at(&rest_.one, std::move(extension));
      more_count_ = 1;
      return;
    }
    // From two on the room is the next power of two: it grows where the count is one.
    if (more_count_ == 1 || std::has_single_bit(more_count_)) {
      auto room = std::make_unique<VorxPtr<Extension>[]>(2 * size_t{more_count_});
      std::ranges::move(More(), room.get());
      ReleaseRest();
      rest_.many = room.release();
    }
    rest_.many[more_count_++] = std::move(extension);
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

  CExtensionCollector(const CExtensionCollector&) = delete;
  CExtensionCollector& operator=(const CExtensionCollector&) = delete;
  ~CExtensionCollector() { ReleaseRest(); }

 private:
  std::span<VorxPtr<Extension>> More() {
    if (more_count_ == 1) return {&rest_.one, 1};
    return {more_count_ == 0 ? nullptr : rest_.many, more_count_};
  }

  VorxPtr<Extension> TakeMore(size_t index) {
    const std::span<VorxPtr<Extension>> more = More();
    VorxPtr<Extension> taken = std::move(more[index]);
    std::ranges::move(more.subspan(index + 1), more.begin() + static_cast<ptrdiff_t>(index));
    if (more_count_ == 2) {
      // The one left goes back in place of the block.
      VorxPtr<Extension> left = std::move(more[0]);
      ReleaseRest();
      std::construct_at(&rest_.one, std::move(left));
      more_count_ = 1;
    } else if (more_count_ == 1) {
      ReleaseRest();
      more_count_ = 0;
    } else {
      more[--more_count_].reset();
    }
    return taken;
  }

  // Destroys what lies after the first, leaving `rest_` empty; the count stays for the caller.
  void ReleaseRest() {
    if (more_count_ == 1) {
      std::destroy_at(&rest_.one);
    } else if (more_count_ > 1) {
      delete[] rest_.many;
    }
    rest_.many = nullptr;
  }

  // Most holders have one extension, which then costs no block of its own, and a second lies in
  // the word that otherwise points at the block that three and more share.
  union Rest {
    Rest() : many(nullptr) {}
    ~Rest() {}
    VorxPtr<Extension> one;    // while there is one after the first
    VorxPtr<Extension>* many;  // from two on: a block of the next power of two
  };
  VorxPtr<Extension> first_;
  Rest rest_;
  uint32_t more_count_ = 0;
};

}  // namespace vorx
