// Conversions between the engine's UTF-16 text and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vorx {

// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Each byte that is not part of a valid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);

// The same for POSIX file names, without loss: such a byte travels as the code unit 0xDC00 + byte.
std::string ToNameBytes(std::u16string_view name);
std::u16string FromNameBytes(std::string_view name);

}  // namespace vorx
