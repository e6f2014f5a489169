/*
 * Works on DVD-Video file names as plain text: tells their kind, puts them in writing order and
 * derives the names of related files. Comparisons ignore case, and derived names come out in upper
 * case. Names are not checked against the whole pattern, so callers also get an answer for unusual
 * ones.
 */
#include "burn/burn_at_once/video_file_names.h"

#include "platform/text_case.h"

namespace vorx::burn_at_once {
namespace {

constexpr std::u16string_view kManagerBase = u"VIDEO_TS";
constexpr size_t kTitleSetPrefixLength = 7;  // "VTS_01_"
// In "VTS_01_1" the title set number is at positions 4 and 5 and the VOB number at 7.
constexpr size_t kTitleSetNumberAt = 4;
constexpr size_t kVobNumberAt = 7;
constexpr int32_t kLastVobNumber = 9;

struct SplitName {
  std::u16string_view base;
  std::u16string_view extension;
};

// A name without a dot, or whose only dot is its first character, has neither.
SplitName Split(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

VideoFileKind KindOfExtension(std::u16string_view extension) {
  if (EqualsNoCase(extension, u"VOB")) return VideoFileKind::Vob;
  if (EqualsNoCase(extension, u"IFO")) return VideoFileKind::Ifo;
  if (EqualsNoCase(extension, u"BUP")) return VideoFileKind::Bup;
  return VideoFileKind::Other;
}

bool IsManagerBase(std::u16string_view base) { return EqualsNoCase(base, kManagerBase); }

// A missing character or a non-digit gives 0, which callers cannot tell from a real zero.
int32_t DigitAt(std::u16string_view text, size_t at) {
  return at < text.size() && text[at] >= u'0' && text[at] <= u'9' ? text[at] - u'0' : 0;
}

}  // namespace

// Looks at the last three characters only, so unlike the functions built on Split it does not ask
// for a dot.
VideoFileKind KindOf(std::u16string_view name) {
  return name.size() < 3 ? VideoFileKind::Other : KindOfExtension(name.substr(name.size() - 3));
}

bool IsVideoFile(std::u16string_view name) { return KindOf(name) != VideoFileKind::Other; }

bool IsVideoManagerFile(std::u16string_view name) {
  return IsManagerBase(Split(name).base) &&
         KindOfExtension(Split(name).extension) != VideoFileKind::Other;
}

int32_t TitleSetNumberOf(std::u16string_view name) {
  if (name.size() >= kManagerBase.size() &&
      EqualsNoCase(name.substr(0, kManagerBase.size()), kManagerBase))
    return 0;
  // "VTS_12_3.VOB" gives 1 * 10 + 2 = 12.
  return DigitAt(name, kTitleSetNumberAt) * 10 + DigitAt(name, kTitleSetNumberAt + 1);
}

bool VideoFileOrderLess(std::u16string_view a, std::u16string_view b) {
  const SplitName first = Split(a), second = Split(b);
  const VideoFileKind first_kind = KindOfExtension(first.extension);
  const VideoFileKind second_kind = KindOfExtension(second.extension);
  const bool first_manager = IsManagerBase(first.base);
  const bool second_manager = IsManagerBase(second.base);
  if (first_manager && second_manager) return first_kind < second_kind;
  // VIDEO_TS.VOB goes before all title sets and the other VIDEO_TS files go after them. The next
  // line is the mirror image, which the sort needs for a consistent order.
  if (first_manager) return first_kind == VideoFileKind::Vob;
  if (second_manager) return second_kind != VideoFileKind::Vob;
  const int prefixes = CompareNoCase(first.base.substr(0, kTitleSetPrefixLength),
                                     second.base.substr(0, kTitleSetPrefixLength));
  // Title sets stay together. Within one, the kind decides, then the name, so VTS_01_1.VOB
  // precedes VTS_01_2.VOB.
  if (prefixes != 0) return prefixes < 0;
  if (first_kind == second_kind) return CompareNoCase(first.base, second.base) < 0;
  return first_kind < second_kind;
}

// "VTS_01_1.VOB" gives "VTS_01_2.VOB". The result is empty after number 9, for VIDEO_TS, for other
// kinds and for names too short to hold a number.
std::u16string NextVobName(std::u16string_view name) {
  const SplitName split = Split(name);
  if (KindOfExtension(split.extension) != VideoFileKind::Vob || IsManagerBase(split.base) ||
      split.base.size() <= kVobNumberAt)
    return {};
  const int32_t next = DigitAt(split.base, kVobNumberAt) + 1;
  if (next > kLastVobNumber) return {};
  return ToUpperAscii(split.base.substr(0, kVobNumberAt)) + static_cast<char16_t>(u'0' + next) +
         u".VOB";
}

// Every file of a title set leads to the same IFO: "vts_02_3.vob" gives "VTS_02_0.IFO".
std::u16string IfoNameFor(std::u16string_view name) {
  const SplitName split = Split(name);
  if (IsManagerBase(split.base)) return u"VIDEO_TS.IFO";
  return ToUpperAscii(split.base.substr(0, kTitleSetPrefixLength)) + u"0.IFO";
}

// An IFO gives its BUP. Any other kind gives the IFO of the same base name, so a VOB does not get
// a BUP.
std::u16string PartnerOf(std::u16string_view name) {
  const SplitName split = Split(name);
  const bool is_ifo = KindOfExtension(split.extension) == VideoFileKind::Ifo;
  return ToUpperAscii(split.base) + (is_ifo ? u".BUP" : u".IFO");
}

}  // namespace vorx::burn_at_once
