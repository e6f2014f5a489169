/*
 * Builds the file names of title sets from their numbers and sorts VOB names back into classes.
 * Building goes through one printf-style helper; sorting tests the ending, then the video
 * manager's name, then the title set prefix. Both work on names alone and open no file.
 */
#include "dvdvideo/files/video_ts_names.h"

#include <cstdio>
#include <cstring>

#include "compilation/items/iso_item.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

std::u16string Format(const char* format, uint32_t title_set, uint32_t vob = 0) {
  // Two ten-digit numbers still fit: "VTS_", 10 digits, "_", 10 digits and ".VOB" make 29
  // characters, and the NUL 30.
  char text[32];
  std::snprintf(text, sizeof(text), format, title_set, vob);
  return Ascii(text);
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

std::u16string TitleSetIfoName(uint32_t title_set) { return Format("VTS_%02u_0.IFO", title_set); }
std::u16string TitleSetBupName(uint32_t title_set) { return Format("VTS_%02u_0.BUP", title_set); }
std::u16string TitleSetVobName(uint32_t title_set, uint32_t vob) {
  return Format("VTS_%02u_%u.VOB", title_set, vob);
}

VobClass ClassifyVideoTsVob(std::u16string_view name) {
  constexpr std::u16string_view kTitleSetPrefix = u"VTS_";
  constexpr size_t kTitleSetPartLength = 6;  // "VTS_nn"
  if (name.empty() || !EndsWithNoCase(name, u".VOB")) return VobClass::Other;
  if (EqualsNoCase(name, kVideoManagerVob)) return VobClass::VideoManagerMenu;
  if (name.size() < kTitleSetPrefix.size() ||
      !EqualsNoCase(name.substr(0, kTitleSetPrefix.size()), kTitleSetPrefix)) {
    return VobClass::Other;
  }
  // The two characters after the prefix are skipped unchecked: "VTS_01_0.VOB" leaves "_0.VOB", a
  // menu, and "VTS_01_2.VOB" leaves "_2.VOB", a title.
  const std::u16string_view rest =
      name.size() > kTitleSetPartLength ? name.substr(kTitleSetPartLength) : std::u16string_view();
  return EqualsNoCase(rest, u"_0.VOB") ? VobClass::TitleSetMenu : VobClass::Title;
}

VobClass ClassifyVideoTsVob(const CBaseIsoItemInfo* item) {
  return item ? ClassifyVideoTsVob(item->GetOwnName()) : VobClass::Other;
}

}  // namespace vorx
