/*
 * Formats text in the manner of printf from a list of typed arguments. Run() copies literal text
 * and hands each '%' to ParseConversion(), which eats the format from the front; Print() then
 * takes the next argument and picks a PrintValue() by the argument's own type, not by the letter.
 * Numbers are built in plain char as prefix and digits, then widened to the output's character
 * type. A '*' draws on the same argument list, so parsing must come before printing.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/code_page.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

// Output of this many characters is already too long, so the longest result has 262143. Counts are
// capped at it too, which keeps ParseCount() from overflowing: 262144 * 10 + 9 fits an int.
constexpr int kLengthLimit = 262144;
constexpr std::string_view kTooLongText = " === insuff. memory to format-string === ";

// What stands between '%' and the end of a conversion.
struct Conversion {
  bool left_aligned = false;
  bool zero_padded = false;
  bool alternate = false;
  std::string_view positive_sign;
  int width = 0;
  std::optional<int> precision;
  // Empty when the argument's own width applies.
  std::optional<int> bits;
  char type = 0;
};

// A formatted number. Zero padding goes between the two parts.
struct Number {
  std::string prefix;
  std::string digits;
};

// `room` must hold the longest result, as the error code of to_chars is not looked at.
template <typename... Options>
std::string ToChars(size_t room, auto value, Options... options) {
  std::string text(room, '\0');
  text.resize(std::to_chars(text.data(), text.data() + room, value, options...).ptr - text.data());
  return text;
}

Number InCaseOfType(Number number, char type) {
  if (type == ToUpperAscii(type)) {
    for (char& c : number.prefix) c = ToUpperAscii(c);
    for (char& c : number.digits) c = ToUpperAscii(c);
  }
  return number;
}

Number FormatInteger(FormatArgument::Integer integer, const Conversion& conversion) {
  const int unused_bits = 64 - conversion.bits.value_or(integer.bits);
  // Shifting up and back clears the bits above the chosen size: with 8 bits, 0x1FF becomes 0xFF.
  uint64_t magnitude = integer.value << unused_bits >> unused_bits;
  const char type = ToLowerAscii(conversion.type);
  const int base = type == 'x' ? 16 : type == 'o' ? 8 : 10;

  Number number;
  if (base == 10 && type != 'u') {
    // The signed shift back copies the sign bit: 0xFF taken as 8 bits gives -1.
    const int64_t value = static_cast<int64_t>(integer.value << unused_bits) >> unused_bits;
    number.prefix = value < 0 ? "-" : conversion.positive_sign;
    // Negating as unsigned also works for the lowest int64_t, whose positive value does not fit
    // the signed type.
    if (value < 0) magnitude = 0 - static_cast<uint64_t>(value);
  } else if (conversion.alternate && magnitude != 0 && base != 10) {
    number.prefix = base == 16 ? "0x" : "0";
  }
  // Zero has no digits yet: the default precision of 1 supplies its '0', and a precision of 0
  // leaves it empty.
  if (magnitude != 0) number.digits = ToChars(64, magnitude, base);
  const size_t least_digits = conversion.precision.value_or(1);
  if (number.digits.size() < least_digits) {
    number.digits.insert(0, least_digits - number.digits.size(), '0');
  }
  return InCaseOfType(number, conversion.type);
}

Number FormatFloat(double value, const Conversion& conversion) {
  const char type = ToLowerAscii(conversion.type);
  const auto style = type == 'f'   ? std::chars_format::fixed
                     : type == 'e' ? std::chars_format::scientific
                                   : std::chars_format::general;
  const int precision = conversion.precision.value_or(6);
  // A fixed double has up to 309 digits before the point; the spare 8 covers the last of them, the
  // point and an exponent.
  const size_t room = std::numeric_limits<double>::max_exponent10 + precision + 8;
  // The sign is read from the sign bit, so -0.0 keeps its minus.
  return InCaseOfType({std::string(std::signbit(value) ? "-" : conversion.positive_sign),
                       ToChars(room, std::fabs(value), style, precision)},
                      conversion.type);
}

template <typename Char>
class Formatter {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  Formatter(View format, std::initializer_list<FormatArgument> list)
      : rest_(format), next_(list.begin()), end_(list.end()) {}

  String Run() && {
    while (!rest_.empty() && out_.size() < kLengthLimit) {
      const View literal = rest_.substr(0, rest_.find('%'));
      out_ += literal;
      rest_.remove_prefix(literal.size());
      if (Take("%")) Print(ParseConversion());
    }
    if (out_.size() >= kLengthLimit) out_.assign(kTooLongText.begin(), kTooLongText.end());
    return std::move(out_);
  }

 private:
  bool Take(std::string_view token) {
    if (!std::ranges::equal(rest_.substr(0, token.size()), token)) return false;
    rest_.remove_prefix(token.size());
    return true;
  }

  int ParseCount() {
    if (Take("*")) {
      // The argument is used up even when it is no integer; the count is then 0.
      const auto* integer =
          next_ == end_ ? nullptr : std::get_if<FormatArgument::Integer>(&next_++->value());
      return integer ? std::clamp<int64_t>(integer->value, -kLengthLimit, kLengthLimit) : 0;
    }
    int count = 0;
    for (; !rest_.empty() && rest_[0] >= '0' && rest_[0] <= '9'; rest_.remove_prefix(1)) {
      count = std::min(count * 10 + (rest_[0] - '0'), kLengthLimit);
    }
    return count;
  }

  bool ParseFlag(Conversion& conversion) {
    if (Take("-")) return conversion.left_aligned = true;
    if (Take("0")) return conversion.zero_padded = true;
    if (Take("#")) return conversion.alternate = true;
    if (Take("+")) {
      conversion.positive_sign = "+";
      return true;
    }
    if (!Take(" ")) return false;
    // A '+' wins over a space in either order.
    if (conversion.positive_sign.empty()) conversion.positive_sign = " ";
    return true;
  }

  std::optional<int> ParseSize() {
    // Longer tokens go first: were "I" tried before "I64", the '6' would be taken for the type.
    if (Take("I64") || Take("ll")) return 64;
    if (Take("hh")) return 8;
    if (Take("h")) return 16;
    for (const std::string_view own_width : {"I32", "I", "l", "L", "w", "z"}) {
      if (Take(own_width)) break;
    }
    return std::nullopt;
  }

  Conversion ParseConversion() {
    Conversion conversion;
    while (ParseFlag(conversion)) {
    }
    const int width = ParseCount();
    conversion.width = std::abs(width);
    // A negative width from '*' means left alignment, while a negative precision counts as none.
    conversion.left_aligned |= width < 0;
    if (Take(".")) {
      if (const int precision = ParseCount(); precision >= 0) conversion.precision = precision;
    }
    conversion.bits = ParseSize();
    // Any other character stays in the format, and the next turn of Run() prints it as literal
    // text.
    if (!rest_.empty() && rest_[0] > 0 && rest_[0] <= 'z') {
      conversion.type = static_cast<char>(rest_[0]);
      rest_.remove_prefix(1);
    }
    return conversion;
  }

  void Print(const Conversion& conversion) {
    constexpr std::string_view kTypes = "diuoxXpfFeEgGcCsS";
    if (kTypes.find(conversion.type) == kTypes.npos) {
      // This is also how "%%" prints '%'. An unknown letter prints itself and uses up no argument.
      if (conversion.type != 0) out_ += static_cast<Char>(conversion.type);
    } else if (next_ != end_) {
      std::visit([&](const auto& value) { PrintValue(value, conversion); }, next_++->value());
    }
  }

  void PrintValue(FormatArgument::Integer integer, Conversion conversion) {
    const char type = ToLowerAscii(conversion.type);
    if (type == 'c') return PrintPadded(String(1, static_cast<Char>(integer.value)), conversion);
    if (type == 'f' || type == 'e' || type == 'g') {
      return PrintValue(static_cast<double>(static_cast<int64_t>(integer.value)), conversion);
    }
    if (type == 'p') {
      conversion.type = 'X';
      // Pointers of eight bytes give 16 upper-case digits, leading zeros included.
      conversion.precision = 2 * sizeof(void*);
    }
    // The precision already sets the digits: "%08.3d" of 5 gives five spaces and "005".
    if (conversion.precision) conversion.zero_padded = false;
    PrintNumber(FormatInteger(integer, conversion), conversion);
  }

  void PrintValue(double value, const Conversion& conversion) {
    PrintNumber(FormatFloat(value, conversion), conversion);
  }

  template <typename Other>
  void PrintValue(std::basic_string_view<Other> text, const Conversion& conversion) {
    // Cut before converting, so the precision counts units of the argument's text, not of the
    // output.
    text = text.substr(0, conversion.precision ? *conversion.precision : text.npos);
    if constexpr (std::is_same_v<Other, Char>) {
      PrintPadded(text, conversion);
    } else if constexpr (std::is_same_v<Other, char>) {
      PrintPadded(ConvertToWide(text), conversion);
    } else {
      PrintPadded(ConvertToNarrow(text), conversion);
    }
  }

  void PrintNumber(const Number& number, const Conversion& conversion) {
    const int missing = conversion.width - int(number.prefix.size() + number.digits.size());
    // For "%06.1f" of -2.5, 6 - 4 = 2 zeros go behind the sign: "-002.5".
    const bool with_zeros = conversion.zero_padded && !conversion.left_aligned && missing > 0;
    const std::string text =
        number.prefix + std::string(with_zeros ? missing : 0, '0') + number.digits;
    PrintPadded(String(text.begin(), text.end()), conversion);
  }

  void PrintPadded(View text, const Conversion& conversion) {
    // Taking the larger size first keeps the unsigned difference from wrapping when the text
    // exceeds the width.
    const size_t padding = std::max<size_t>(conversion.width, text.size()) - text.size();
    if (!conversion.left_aligned) out_.append(padding, ' ');
    out_ += text;
    if (conversion.left_aligned) out_.append(padding, ' ');
  }

  View rest_;
  // Points into the caller's list, which must outlive the formatter.
  const FormatArgument* next_;
  const FormatArgument* const end_;
  String out_;
};

}  // namespace

std::u16string FormatList(std::u16string_view format, std::initializer_list<FormatArgument> list) {
  return Formatter<char16_t>(format, list).Run();
}

std::string FormatList(std::string_view format, std::initializer_list<FormatArgument> list) {
  return Formatter<char>(format, list).Run();
}

}  // namespace vorx
