// The pre-groove data of a recordable CD, as READ TOC/PMA/ATIP delivers it.
#include <array>

#include "core/discs/disc_report.h"
#include "foundation/bytes/byte_view.h"
#include "platform/format.h"

namespace vorx {
namespace {

// Where its groups of three bytes begin.
constexpr size_t kSpecial1 = 4;
constexpr size_t kLeadInStart = 8;
constexpr size_t kLeadOutStart = 12;
constexpr size_t kAdditional1 = 16;
constexpr size_t kAdditional2 = 20;
constexpr size_t kAdditional3 = 24;
constexpr size_t kSpecial4 = 28;

// The name at that place of the list; "?" where it has none.
const char16_t* Pick(std::initializer_list<const char16_t*> names, size_t code) {
  return code < names.size() && names.begin()[code] != nullptr ? names.begin()[code] : u"?";
}

class Atip {
 public:
  explicit Atip(ByteView bytes) : bytes_(bytes) {}

  std::u16string Describe() const {
    std::u16string text = DescribePower() + DescribeApplication() + DescribeDiscType();
    if (IsValid(kAdditional1)) text += DescribeSpeeds();
    if (IsValid(kAdditional1) && IsUltraSpeed()) text += Describe2TSpeeds();
    text += Group(u" ATIP Start Time of Lead-In [MSF]: %02d:%02d:%02d\n", kLeadInStart);
    text +=
        Group(u" ATIP Last Possible Start Time of Lead-Out [MSF]: %02d:%02d:%02d\n", kLeadOutStart);
    text += u" S1 Values" + Raw(kSpecial1) + u" S2 Values" + Raw(kLeadInStart) + u" S3 Values" +
            Raw(kLeadOutStart);
    int number = 0;
    for (const size_t group : {kAdditional1, kAdditional2, kAdditional3}) {
      text += FormatStringW(u" A%d Values (%svalid)%s", ++number, IsValid(group) ? "  " : "in",
                            Raw(group));
    }
    return text + u" S4 Values" + Raw(kSpecial4);
  }

 private:
  int Bits(size_t at, int highest, int lowest) const {
    return bytes_.U8(at) >> lowest & ((2 << (highest - lowest)) - 1);
  }
  bool IsRewritable() const { return Bits(kSpecial1 + 2, 6, 6); }
  int SubType() const { return Bits(kSpecial1 + 2, 5, 3); }
  bool IsUltraSpeed() const { return IsRewritable() && (SubType() == 2 || SubType() == 3); }
  bool IsValid(size_t group) const {
    const int bit = group == kAdditional1 ? 2 : group == kAdditional2 ? 1 : 0;
    return Bits(kSpecial1 + 2, bit, bit);
  }

  std::u16string Group(std::u16string_view format, size_t at) const {
    return FormatStringW(format, bytes_.U8(at), bytes_.U8(at + 1), bytes_.U8(at + 2));
  }
  std::u16string Raw(size_t at) const { return Group(u": %02X %02X %02X h\n", at); }

  std::u16string DescribePower() const {
    const int speed = Bits(kSpecial1, 2, 0);
    return FormatStringW(
        u" Indicative Target Writing Power: %d, DD-CD: %d\n Reference Speed: %s (%d)\n",
        Bits(kSpecial1, 6, 4), Bits(kSpecial1, 3, 3),
        Pick({u"1x", u"2x", nullptr, u"8x", nullptr, nullptr, u"16x"}, speed), speed);
  }

  std::u16string DescribeApplication() const {
    const bool unrestricted = Bits(kSpecial1 + 1, 6, 6);
    const int code = Bits(kSpecial1 + 1, 6, 0);
    const int id = Bits(kSpecial1 + 1, 5, 0);
    const std::u16string meaning = unrestricted ? FormatStringW(u"%s Purpose Disc, ID code: %d",
                                                                id == 0 ? "General" : "Special", id)
                                                : Pick({u"Disc for unrestricted use"}, id);
    return FormatStringW(
        u" Unrestricted Use Disc (URU): disc for %srestricted use (%X h)\n"
        u"  Disc Application code %X h: %s\n",
        unrestricted ? "un" : "", code, code, meaning);
  }

  std::u16string DescribeDiscType() const {
    const char16_t* sub_type =
        IsRewritable()
            ? Pick({u"Standard Speed CD-RW (1x~4x)", u"High Speed CD-RW", u"Ultra-Speed CD-RW",
                    u"Ultra-Speed CD-RW"},
                   SubType())
            : Pick({u"-", nullptr, u"medium type A, low ß category (A-)",
                    u"medium type A, high ß category (A+)", u"medium type B, low ß category (B-)",
                    u"medium type B, high ß category (B+)", u"medium type C, low ß category (C-)",
                    u"medium type C, high ß category (C+)"},
                   SubType());
    return FormatStringW(u" Disc Type: %s (%d),  Disc Sub-Type: %s (%d)\n",
                         IsRewritable() ? "CD-RW" : "CD-R", int{IsRewritable()}, sub_type,
                         SubType());
  }

  std::u16string DescribeSpeeds() const {
    const char* kind = IsRewritable()   ? "test"
                       : SubType() < 2  ? "usable CLV recording"
                       : SubType() == 2 ? "1T test"
                                        : "recording";
    const int lowest = Bits(kAdditional1, 6, 4);
    const int highest = Bits(kAdditional1, 3, 0);
    return FormatStringW(u" Lowest %s speed: %sx (%X h)\n Highest %s speed: %sx (%X h)\n", kind,
                         Pick({u"1", u"2", u"4", u"8", u"10", nullptr, u"16"}, lowest), lowest,
                         kind, HighestSpeed(highest), highest);
  }

  std::u16string Describe2TSpeeds() const {
    constexpr int kLowestIs8x = 3;
    constexpr int kFirst2TSpeed = 8;
    const int lowest = Bits(kAdditional2, 6, 4);
    const int highest = Bits(kAdditional2, 3, 0);
    return FormatStringW(
        u" Lowest write strategy 2T test speed: %sx (%X h)\n Highest 2T speed: %sx (%X h)\n",
        lowest == kLowestIs8x ? u"8" : u"?", lowest,
        highest >= kFirst2TSpeed ? HighestSpeed(highest) : u"?", highest);
  }

  static const char16_t* HighestSpeed(int code) {
    return Pick({nullptr, u"2", u"4", u"6", u"10", u"12", u"16", u"20", u"24", u"32", u"40", u"48"},
                code);
  }

  const ByteView bytes_;
};

}  // namespace

void AppendAtip(std::u16string& text, CDRDriver& driver) {
  constexpr uint16_t kLengthWithoutData = 4;
  std::array<uint8_t, 32> bytes{};
  if (driver.ReadATIP(bytes) != DriveError::Ok || ByteView(bytes).Be16(0) <= kLengthWithoutData)
    return;
  text += u"----- ATIP -----\n\n" + Atip(bytes).Describe();
}

}  // namespace vorx
