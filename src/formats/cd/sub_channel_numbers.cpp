/*
 * Packs a catalogue number or an ISRC into the eight data bytes of a Q record and reads it back.
 * The mode in the low half of the first byte picks the layout: 13 digits of four bits, or five
 * characters of six bits and seven digits of four. Both directions address the field by bit
 * position and share the same text rules, so a text that Parse returns is one that Write takes.
 * The check value covers the first ten bytes and is therefore written last.
 */
#include "formats/cd/sub_channel_numbers.h"

#include <algorithm>
#include <span>

#include "formats/cd/address.h"
#include "formats/cd/sub_channel.h"

namespace vorx::cd {
namespace {

constexpr size_t kControlAndMode = 0, kData = 1, kFrame = 9, kCrc = 10;
constexpr int kControlShift = 4;
constexpr uint8_t kNibble = 0x0F;
constexpr size_t kIsrcLetters = 5;  // the country and the owner, six bits each
constexpr int kLetterBits = 6, kDigitBits = 4;
// The letters take bits 0 to 29 and the digits bits 32 to 59, so the last four of the field's 64
// bits stay unused.
constexpr int kIsrcDigitsAt = kIsrcLetters * kLetterBits + 2;  // behind two zero bits
constexpr uint8_t kLetterA = 0x11;                             // the six-bit code of 'A'

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The bits of the data field, most significant first.
class Bits {
 public:
  explicit Bits(std::span<uint8_t> bytes) : bytes_(bytes) {}
  // Sets bits but clears none, so the field has to start as zeros. Putting 'A', 0x11 or 010001, at
  // bit 0 gives the byte 0x44.
  void Put(int at, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
      if (value >> (width - 1 - i) & 1) bytes_[(at + i) / 8] |= 0x80 >> (at + i) % 8;
    }
  }
  uint32_t Get(int at, int width) const {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
      value = value << 1 | (bytes_[(at + i) / 8] >> (7 - (at + i) % 8) & 1);
    return value;
  }

 private:
  std::span<uint8_t> bytes_;
};

// 'A' to 'Z' give 0x11 to 0x2A. Other characters have no code, so Write runs IsIsrc before it
// comes here.
uint8_t LetterCode(char c) { return IsDigit(c) ? c - '0' : kLetterA + (c - 'A'); }
// Serves the four-bit digits as well: 10 to 15 fall in the gap below 'A' and give nothing.
std::optional<char> LetterOf(uint32_t code) {
  if (code <= 9) return static_cast<char>('0' + code);
  if (code >= kLetterA && code < kLetterA + 26) return static_cast<char>('A' + code - kLetterA);
  return std::nullopt;
}

}  // namespace

// Length and digits are the whole test; the last digit is not checked against the others.
bool IsCatalogNumber(std::string_view number) {
  return number.size() == SubChannelNumber::kCatalogLength && std::ranges::all_of(number, IsDigit);
}

// Lower case and hyphens are refused, so an ISRC has to come as 12 bare characters.
bool IsIsrc(std::string_view isrc) {
  if (isrc.size() != SubChannelNumber::kIsrcLength) return false;
  for (size_t i = 0; i < isrc.size(); ++i) {
    const bool ok = i < 2              ? IsUpper(isrc[i])
                    : i < kIsrcLetters ? IsUpper(isrc[i]) || IsDigit(isrc[i])
                                       : IsDigit(isrc[i]);
    if (!ok) return false;
  }
  return true;
}

std::optional<SubChannelNumber> SubChannelNumber::Parse(ByteView q) {
  if (!q.Contains(0, kSize)) return std::nullopt;
  std::array<uint8_t, kSize> bytes{};
  // A copy, because Bits works on writable bytes.
  std::copy_n(q.data(), kSize, bytes.begin());
  const uint16_t crc = CalcSubChannelCRC(std::span(bytes).first<kCrc>());
  const uint8_t mode = bytes[kControlAndMode] & kNibble;
  if (q.Be16(kCrc) != crc || (mode != kCatalogNumber && mode != kIsrc) || !IsBcd(bytes[kFrame])) {
    return std::nullopt;
  }
  SubChannelNumber parsed{.control = static_cast<uint8_t>(bytes[kControlAndMode] >> kControlShift),
                          .mode = Mode{mode},
                          .frame = static_cast<uint8_t>(FromBcd(bytes[kFrame]))};
  const Bits data{std::span<uint8_t>(bytes).subspan(kData, kFrame - kData)};
  if (mode == kCatalogNumber) {
    for (size_t i = 0; i < kCatalogLength; ++i) {
      const uint32_t digit = data.Get(i * kDigitBits, kDigitBits);
      // Four bits can also hold 10 to 15, which stand for no digit.
      if (digit > 9) return std::nullopt;
      parsed.number += static_cast<char>('0' + digit);
    }
    return parsed;
  }
  for (size_t i = 0; i < kIsrcLength; ++i) {
    const std::optional<char> c =
        i < kIsrcLetters
            ? LetterOf(data.Get(i * kLetterBits, kLetterBits))
            : LetterOf(data.Get(kIsrcDigitsAt + (i - kIsrcLetters) * kDigitBits, kDigitBits));
    if (!c) return std::nullopt;
    parsed.number += *c;
  }
  // LetterOf lets digits through in the first two places, where an ISRC has letters.
  if (!IsIsrc(parsed.number)) return std::nullopt;
  return parsed;
}

std::optional<std::array<uint8_t, SubChannelNumber::kSize>> SubChannelNumber::Write() const {
  // Also turns away a mode that is neither of the two. Past this point the subtractions below meet
  // nothing but digits.
  if (mode == kCatalogNumber ? !IsCatalogNumber(number) : mode != kIsrc || !IsIsrc(number)) {
    return std::nullopt;
  }
  std::array<uint8_t, kSize> bytes{};
  bytes[kControlAndMode] = static_cast<uint8_t>(control << kControlShift | mode);
  Bits data{std::span<uint8_t>(bytes).subspan(kData, kFrame - kData)};
  for (size_t i = 0; i < number.size(); ++i) {
    if (mode == kCatalogNumber) {
      data.Put(i * kDigitBits, kDigitBits, number[i] - '0');
    } else if (i < kIsrcLetters) {
      data.Put(i * kLetterBits, kLetterBits, LetterCode(number[i]));
    } else {
      data.Put(kIsrcDigitsAt + (i - kIsrcLetters) * kDigitBits, kDigitBits, number[i] - '0');
    }
  }
  // A frame beyond the second wraps round: 80 becomes 5.
  bytes[kFrame] = ToBcd(frame % kFramesPerSecond);
  const uint16_t crc = CalcSubChannelCRC(std::span(bytes).first<kCrc>());
  bytes[kCrc] = static_cast<uint8_t>(crc >> 8);
  bytes[kCrc + 1] = static_cast<uint8_t>(crc);
  return bytes;
}

}  // namespace vorx::cd
