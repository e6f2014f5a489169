// The pre-groove data of a recordable CD, as READ TOC/PMA/ATIP delivers it.
#include "core/discs/disc_report.h"
#include "platform/format.h"

namespace vorx {
namespace {

// The name at that place of the list; "?" where it has none.
const char16_t* Pick(std::initializer_list<const char16_t*> names, size_t code) {
  // A negative code turns into a huge size_t and so ends as "?" too. The result points to a string
  // literal, not into the list, and stays valid after the call.
  return code < names.size() && names.begin()[code] != nullptr ? names.begin()[code] : u"?";
}

// Builds the report from one ATIP record, section by section. It keeps only a reference, so the
// record must outlive the object.
class AtipText {
 public:
  explicit AtipText(const mmc::Atip& atip) : atip_(atip) {}

  std::u16string Describe() const {
    std::u16string text = DescribePower() + DescribeApplication() + DescribeDiscType();
    // The speeds are decoded from the first additional group, which means nothing unless it is
    // marked valid.
    if (atip_.is_valid(0)) text += DescribeSpeeds();
    if (atip_.is_valid(0) && IsUltraSpeed()) text += Describe2TSpeeds();
    text += Group(u" ATIP Start Time of Lead-In [MSF]: %02d:%02d:%02d\n", atip_.lead_in_start);
    text += Group(u" ATIP Last Possible Start Time of Lead-Out [MSF]: %02d:%02d:%02d\n",
                  atip_.last_lead_out_start);
    // The S2 and S3 lines repeat the two times above as hexadecimal bytes: 97:34:23 shows as 61 22
    // 17.
    text += u" S1 Values" + Raw(atip_.special1) + u" S2 Values" + Raw(atip_.lead_in_start) +
            u" S3 Values" + Raw(atip_.last_lead_out_start);
    int number = 0;
    for (const mmc::Atip::Group* group :
         {&atip_.additional1, &atip_.additional2, &atip_.additional3}) {
      // Read before the call below, because number is incremented among its arguments and their
      // order of evaluation is not fixed. Index 0 thus belongs to the line labelled A1. The two
      // spaces make "valid" as wide as "invalid".
      const bool valid = atip_.is_valid(number);
      text += FormatStringW(u" A%d Values (%svalid)%s", ++number, valid ? "  " : "in", Raw(*group));
    }
    // A record without S4 values shows three zero bytes.
    return text + u" S4 Values" + Raw(atip_.special4.value_or(mmc::Atip::Group{}));
  }

 private:
  bool IsRewritable() const { return atip_.is_rewritable(); }
  int SubType() const { return atip_.sub_type(); }
  // The sub-type has this meaning on a CD-RW only; on a CD-R, 2 and 3 stand for medium type A.
  bool IsUltraSpeed() const { return IsRewritable() && (SubType() == 2 || SubType() == 3); }

  static std::u16string Group(std::u16string_view format, const mmc::Atip::Group& group) {
    return FormatStringW(format, group[0], group[1], group[2]);
  }
  static std::u16string Raw(const mmc::Atip::Group& group) {
    return Group(u": %02X %02X %02X h\n", group);
  }

  std::u16string DescribePower() const {
    const int speed = atip_.reference_speed();
    // The code is printed beside its name, so one without a name can still be read: 3 gives "8x
    // (3)", 2 gives "? (2)".
    return FormatStringW(
        u" Indicative Target Writing Power: %d, DD-CD: %d\n Reference Speed: %s (%d)\n",
        atip_.writing_power(), int{atip_.is_dd_cd()},
        Pick({u"1x", u"2x", nullptr, u"8x", nullptr, nullptr, u"16x"}, speed), speed);
  }

  std::u16string DescribeApplication() const {
    const bool unrestricted = atip_.is_unrestricted();
    const int code = atip_.application_code();
    const int id = atip_.application_id();
    // The id is read in two ways. On an unrestricted disc 0 means general and any other value
    // special purpose; on a restricted one 0 alone has a text and the rest show "?".
    const std::u16string meaning = unrestricted ? FormatStringW(u"%s Purpose Disc, ID code: %d",
                                                                id == 0 ? "General" : "Special", id)
                                                : Pick({u"Disc for unrestricted use"}, id);
    return FormatStringW(
        u" Unrestricted Use Disc (URU): disc for %srestricted use (%X h)\n"
        u"  Disc Application code %X h: %s\n",
        unrestricted ? "un" : "", code, code, meaning);
  }

  std::u16string DescribeDiscType() const {
    // Each kind of disc has its own list for the same number: sub-type 1 is High Speed on a CD-RW
    // but has no name on a CD-R.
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
    // CD-RW is tested first, since the sub-types compared after it are those of a CD-R.
    const char* kind = IsRewritable()   ? "test"
                       : SubType() < 2  ? "usable CLV recording"
                       : SubType() == 2 ? "1T test"
                                        : "recording";
    const mmc::AtipSpeeds speeds = mmc::SpeedsOf(atip_.additional1);
    const int lowest = speeds.lowest;
    const int highest = speeds.highest;
    // The lowest and the highest speed use different code lists: code 2 is 4x in both, but 4 is
    // 10x and 3 is 8x as the lowest, 6x as the highest.
    return FormatStringW(u" Lowest %s speed: %sx (%X h)\n Highest %s speed: %sx (%X h)\n", kind,
                         Pick({u"1", u"2", u"4", u"8", u"10", nullptr, u"16"}, lowest), lowest,
                         kind, HighestSpeed(highest), highest);
  }

  // Names fewer codes than DescribeSpeeds does. As the lowest speed only code 3 is known, and as
  // the highest only codes from 8, which is 24x; a 6 shows "?" here though HighestSpeed would call
  // it 16x.
  std::u16string Describe2TSpeeds() const {
    constexpr int kLowestIs8x = 3;
    constexpr int kFirst2TSpeed = 8;
    const mmc::AtipSpeeds speeds = mmc::SpeedsOf(atip_.additional2);
    const int lowest = speeds.lowest;
    const int highest = speeds.highest;
    return FormatStringW(
        u" Lowest write strategy 2T test speed: %sx (%X h)\n Highest 2T speed: %sx (%X h)\n",
        lowest == kLowestIs8x ? u"8" : u"?", lowest,
        highest >= kFirst2TSpeed ? HighestSpeed(highest) : u"?", highest);
  }

  // The place in the list is the code: 9 gives 32x, while 0 and anything from 12 on give "?".
  static const char16_t* HighestSpeed(int code) {
    return Pick({nullptr, u"2", u"4", u"6", u"10", u"12", u"16", u"20", u"24", u"32", u"40", u"48"},
                code);
  }

  const mmc::Atip& atip_;
};

}  // namespace

void AppendAtip(std::u16string& text, CDRDriver& driver) {
  mmc::Atip atip;
  // When the read fails the report gets no heading either.
  if (driver.ReadATIP(atip) != DriveError::Ok) return;
  text += u"----- ATIP -----\n\n" + AtipText(atip).Describe();
}

}  // namespace vorx
