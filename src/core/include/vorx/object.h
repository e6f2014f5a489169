// What all C++ interfaces of the library have in common.
//
// They are laid out alike under every Windows compiler: a table of operations in declaration order,
// with no virtual destructor and no overloads. An object is ended by its operation
// `void* Destroy(uint32_t flags)`, never by `delete`, which their protected destructors refuse.
//
// These headers need C++17 and no part of the standard library, so that a caller may build without
// one; vorx/helpers.h holds the helpers that use it.
#pragma once

#if !defined(__cplusplus) || \
    (__cplusplus < 201703L && (!defined(_MSVC_LANG) || _MSVC_LANG < 201703L))
#error "The C++ interfaces of Vorx need C++17 or later (/std:c++17, -std=c++17)."
#endif

#include <stdint.h>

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
