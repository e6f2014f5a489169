// Files written in one piece.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorx {

// Makes the file at `path`, or empties it, and writes `bytes` as its whole content. False when any
// of it fails, a short write included.
bool WriteWholeFile(std::u16string_view path, std::span<const uint8_t> bytes);
bool WriteWholeFile(std::u16string_view path, std::string_view text);

}  // namespace vorx
