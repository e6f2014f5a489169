// Bit operations for scoped enumerations that are sets of flags.
#pragma once

#include <type_traits>

// Gives `Enum` the operators | & ~ |= &= and the tests HasAny() and HasAll(). Use it in the
// enumeration's own namespace.
#define VORX_FLAG_OPERATORS(Enum)                                                      \
  constexpr Enum operator|(Enum a, Enum b) { return Enum(ToNumber(a) | ToNumber(b)); } \
  constexpr Enum operator&(Enum a, Enum b) { return Enum(ToNumber(a) & ToNumber(b)); } \
  constexpr Enum operator~(Enum a) { return Enum(~ToNumber(a)); }                      \
  constexpr Enum& operator|=(Enum& a, Enum b) { return a = a | b; }                    \
  constexpr Enum& operator&=(Enum& a, Enum b) { return a = a & b; }                    \
  constexpr bool HasAny(Enum set, Enum bits) { return ToNumber(set & bits) != 0; }     \
  constexpr bool HasAll(Enum set, Enum bits) { return (set & bits) == bits; }          \
  static_assert(std::is_enum_v<Enum>)

namespace vorx {

template <typename Enum>
constexpr std::underlying_type_t<Enum> ToNumber(Enum value) {
  return static_cast<std::underlying_type_t<Enum>>(value);
}

}  // namespace vorx
