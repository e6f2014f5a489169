// Helpers for C++ callers and for the library itself, over the interfaces of the other headers.
// Unlike those, they use the standard library.
#pragma once

#include <memory>
#include <vector>

#include "vorx/block_access_extensions.h"
#include "vorx/object.h"
#include "vorx/pseudo_overwrite.h"

struct VorxDestroyer {
  template <typename Interface>
  void operator()(Interface* object) const {
    object->Destroy(VORX_DESTROY_AND_FREE);
  }
};

// Owns an object through its interface.
template <typename Interface>
using VorxPtr = std::unique_ptr<Interface, VorxDestroyer>;

template <typename T, typename... Arguments>
VorxPtr<T> MakeVorxPtr(Arguments&&... arguments) {
  return VorxPtr<T>(new T(static_cast<Arguments&&>(arguments)...));
}

namespace vorx {

// A receiver that keeps the latest list, without its end mark.
template <typename Specifier>
class VorxMediumSetStorage final : public VorxImplements<IVorxMediumSetReceiver<Specifier>> {
 public:
  void Receive(const Specifier* list) override {
    items_.clear();
    for (; *list != Specifier::None; ++list) items_.push_back(*list);
  }
  const std::vector<Specifier>& items() const { return items_; }

 private:
  std::vector<Specifier> items_;
};

template <typename T>
class VorxArray final : public IVorxArray<T> {
 public:
  explicit VorxArray(std::vector<T> initial = {}) : items(std::move(initial)) {}

  uint32_t GetCount() const override { return static_cast<uint32_t>(items.size()); }
  T* GetData() override { return items.data(); }
  void Append(const T& item) override { items.push_back(item); }
  void Clear() override { items.clear(); }

  std::vector<T> items;
};

}  // namespace vorx
