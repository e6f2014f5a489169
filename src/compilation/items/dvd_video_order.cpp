/*
 * Recognises DVD-Video files by name, and optionally by place, and defines their order on the
 * disc. GetDVDVideoFileKind supplies the kinds that DVDVideoOrderBefore then needs for both of its
 * items.
 */
#include "compilation/items/dvd_video_order.h"

#include "compilation/items/iso_item.h"
#include "foundation/paths/path_syntax.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

constexpr std::u16string_view kVideoTs = u"VIDEO_TS";

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The folder's parent must exist and have no parent itself, so a VIDEO_TS folder deeper in the
// tree does not count.
bool IsInVideoTs(const CBaseIsoItemInfo& item) {
  const CBaseIsoItemInfo* const folder = item.GetParent();
  return folder && EqualsNoCase(folder->GetName(), kVideoTs) && folder->GetParent() &&
         !folder->GetParent()->GetParent();
}

}  // namespace

DvdVideoFileKind GetDVDVideoFileKind(const CBaseIsoItemInfo& item, bool check_location) {
  const std::u16string_view name = item.GetName();
  // The dot belongs to the prefix: VIDEO_TS.IFO passes, VIDEO_TSX.IFO does not.
  if (!StartsWithNoCase(name, u"VIDEO_TS.") && !StartsWithNoCase(name, u"VTS_")) {
    return DvdVideoFileKind::None;
  }
  if (check_location && !IsInVideoTs(item)) return DvdVideoFileKind::None;

  const std::u16string_view extension = ExtensionOf(name);
  if (EqualsNoCase(extension, u".IFO")) return DvdVideoFileKind::Ifo;
  if (EqualsNoCase(extension, u".VOB")) return DvdVideoFileKind::Vob;
  if (EqualsNoCase(extension, u".BUP")) return DvdVideoFileKind::Bup;
  return DvdVideoFileKind::None;
}

// Compares manager first, then title set, kind and title. This gives VIDEO_TS.IFO, VTS_01_0.IFO,
// VTS_01_0.VOB, VTS_01_1.VOB, VTS_01_0.BUP, VTS_02_0.IFO. Two items with equal title and kind are
// in neither order, as a sort requires.
bool DVDVideoOrderBefore(const CBaseIsoItemInfo& a, const CBaseIsoItemInfo& b,
                         DvdVideoFileKind kind_a, DvdVideoFileKind kind_b) {
  constexpr size_t kTitleSetLength = 7;  // "VTS_01_"

  const std::u16string_view title_a = TitleOf(a.GetName());
  const std::u16string_view title_b = TitleOf(b.GetName());
  const bool a_is_manager = EqualsNoCase(title_a, kVideoTs);
  if (a_is_manager != EqualsNoCase(title_b, kVideoTs)) return a_is_manager;

  const int set_order =
      CompareNoCase(title_a.substr(0, kTitleSetLength), title_b.substr(0, kTitleSetLength));
  if (set_order != 0) return set_order < 0;
  return kind_a != kind_b ? kind_a < kind_b : CompareNoCase(title_a, title_b) < 0;
}

}  // namespace vorx
