// The reference counting and interface lookup that every object of the manager shares.
#pragma once

#include <atomic>
#include <cstdint>

#include "contracts/audio/audio_plugins.h"

namespace vorx::audioplug {

using audio::Iid;
using audio::IUnknownBase;

// An object that implements `Interfaces`, all COM interfaces, made with `new` and deleted by its
// last Release. The first interface is the object's identity.
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  bool VORX_COM QueryInterface(const Iid& iid, void** object) override {
    if (object == nullptr) return false;
    *object = iid == audio::kIidUnknown ? Identity() : Find(iid);
    if (*object == nullptr) return false;
    AddRef();
    return true;
  }
  uint32_t VORX_COM AddRef() override { return ++references_; }
  uint32_t VORX_COM Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  IUnknownBase* Identity() { return static_cast<First*>(this); }

 protected:
  virtual ~ComObject() = default;
  // The interface of this object with the identifier, or null; without a reference.
  virtual void* Find(const Iid& iid) = 0;

 private:
  std::atomic<uint32_t> references_{1};
};

// An interface that an object offers through a member, for interfaces whose operations clash with
// those of another of its interfaces. The member lives and dies with `outer`.
template <typename Interface>
class Facet : public Interface {
 public:
  explicit Facet(IUnknownBase* outer) : outer_(outer) {}
  bool VORX_COM QueryInterface(const Iid& iid, void** object) override {
    return outer_->QueryInterface(iid, object);
  }
  uint32_t VORX_COM AddRef() override { return outer_->AddRef(); }
  uint32_t VORX_COM Release() override { return outer_->Release(); }

 private:
  IUnknownBase* outer_;
};

// Hands out `object` with a reference in `*out`; answers whether there was one.
template <typename I>
bool HandOut(I* object, I** out) {
  if (out == nullptr) return false;
  *out = object;
  if (object == nullptr) return false;
  object->AddRef();
  return true;
}

}  // namespace vorx::audioplug
