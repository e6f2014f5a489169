#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorx {

// Major, minor, release, build and a fifth part that is nearly always 0. Versions compare part by
// part: `ExpectedVersion() < InterfaceVersion(6, 0, 0, 6)`.
struct InterfaceVersion {
  constexpr InterfaceVersion() = default;
  constexpr InterfaceVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
      : parts{major, minor, release, build, 0} {}

  // Any run of other characters separates two numbers: "15,0,27,0".
  static InterfaceVersion Parse(std::u16string_view text);

  // One decimal digit for each of the first four parts: 5548 is 5.5.4.8.
  static InterfaceVersion Unfold(uint32_t number);
  // The reverse, with each part capped at 9. It does not keep the order of versions.
  constexpr uint32_t Fold() const {
    uint32_t number = 0;
    for (int i = 0; i < 4; ++i) number = number * 10 + std::min<uint32_t>(parts[i], 9);
    return number;
  }

  // Leaves out a fifth part of 0.
  std::u16string ToString(char16_t separator = u'.') const;

  constexpr bool IsGreater(const InterfaceVersion& other) const { return *this > other; }
  constexpr auto operator<=>(const InterfaceVersion&) const = default;

  std::array<uint16_t, 5> parts{};
};

constexpr InterfaceVersion kLibraryVersion{15, 0, 27, 0};
constexpr InterfaceVersion kCurrentInterfaceVersion{10, 1, 0, 0};

// The version that the caller was built against.
InterfaceVersion ExpectedVersion();

}  // namespace vorx
