// What all C++ interfaces of the library have in common.
//
// They are laid out alike under every Windows compiler: a table of operations in declaration order,
// with no virtual destructor and no overloads. An object is ended by its operation
// `void* Destroy(uint32_t flags)`, never by `delete`.
#pragma once

#include <cstdint>
#include <memory>

// The argument of Destroy(): end the object and free its memory. The answer means nothing.
inline constexpr uint32_t VORX_DESTROY_AND_FREE = 1;

// The base for a class that implements `Interface` and whose objects are made with `new`.
template <typename Interface>
class VorxImplements : public Interface {
 public:
  void* Destroy(uint32_t /*flags*/) override {
    delete this;
    return nullptr;
  }
  // Its slots follow the interface's, so they disturb nothing.
  virtual ~VorxImplements() = default;
};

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
