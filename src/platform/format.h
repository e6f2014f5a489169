// printf-style formatting with Microsoft's conversions, the same on every system and in every
// locale. It is safe with formats from a message file: an argument is printed as what it is.
//
//   - %s, %S, %ls and %hs take either kind of string (8-bit text is in the ANSI code page).
//   - An integer keeps its own width: %d prints 64-bit values whole, and prints a uint32_t of all
//     ones as -1. The size prefixes I64 and ll widen, h narrows.
//   - A conversion without an argument prints nothing.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/flags.h"

namespace vorx {

class FormatArgument {
 public:
  struct Integer {
    uint64_t value;  // sign-extended
    int bits;
  };
  using Value = std::variant<Integer, double, std::u16string_view, std::string_view>;

  template <std::integral T>
  FormatArgument(T value)
      : value_(Integer{static_cast<uint64_t>(value), sizeof(T) > 4 ? 64 : 32}) {}
  template <typename T>
  requires std::is_enum_v<T> FormatArgument(T value) : FormatArgument(ToNumber(value)) {}
  FormatArgument(double value) : value_(value) {}
  FormatArgument(const void* pointer) : FormatArgument(reinterpret_cast<uintptr_t>(pointer)) {}
  FormatArgument(const char16_t* text) : value_(std::u16string_view(text ? text : u"(null)")) {}
  FormatArgument(const char* text) : value_(std::string_view(text ? text : "(null)")) {}
  FormatArgument(std::u16string_view text) : value_(text) {}
  FormatArgument(std::string_view text) : value_(text) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// A result of 262144 characters or more is replaced by a short text that says so.
std::u16string FormatList(std::u16string_view format, std::initializer_list<FormatArgument> list);
std::string FormatList(std::string_view format, std::initializer_list<FormatArgument> list);

template <typename... Arguments>
std::u16string FormatStringW(std::u16string_view format, const Arguments&... arguments) {
  return FormatList(format, {FormatArgument(arguments)...});
}

template <typename... Arguments>
std::string FormatStringA(std::string_view format, const Arguments&... arguments) {
  return FormatList(format, {FormatArgument(arguments)...});
}

}  // namespace vorx
