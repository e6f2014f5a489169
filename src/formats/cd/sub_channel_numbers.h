// The Q channel's other two modes (ECMA-130 22.3): the disc's catalogue number in mode 2
// and the track's ISRC in mode 3. Each stands in for a position now and then, at least once in 100
// blocks, and gives only the frame of the absolute time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/bytes/byte_view.h"

namespace vorx::cd {

struct SubChannelNumber {
  static constexpr size_t kSize = 12;  // as SubChannelQ
  enum Mode : uint8_t { kCatalogNumber = 2, kIsrc = 3 };
  static constexpr size_t kCatalogLength = 13;  // digits
  static constexpr size_t kIsrcLength = 12;     // two letters, three letters or digits, 7 digits

  uint8_t control = 0;
  Mode mode = kCatalogNumber;
  std::string number;
  uint8_t frame = 0;  // of the absolute time

  // Nothing unless the channel is in one of the two modes, its characters are of their kind and
  // its check value is right.
  static std::optional<SubChannelNumber> Parse(ByteView q);
  // Nothing for a number of another length or with characters that the mode cannot carry.
  std::optional<std::array<uint8_t, kSize>> Write() const;
};

// Whether the text is a catalogue number or an ISRC that the Q channel can carry.
bool IsCatalogNumber(std::string_view number);
bool IsIsrc(std::string_view isrc);

}  // namespace vorx::cd
