// What an item does with its place in the tree and with the items below it.
#include <algorithm>
#include <ranges>
#include <vector>

#include "compilation/items/dvd_video_order.h"
#include "compilation/items/iso_item_owner.h"
#include "compilation/items/item_walk.h"
#include "foundation/paths/path_syntax.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;

template <typename T>
int Compare(const T& a, const T& b) {
  return a < b ? -1 : b < a;
}

int CompareInDvdVideoOrder(const Item& a, const Item& b) {
  const DvdVideoFileKind kind_a = GetDVDVideoFileKind(a, /*check_location=*/false);
  const DvdVideoFileKind kind_b = GetDVDVideoFileKind(b, /*check_location=*/false);
  if (kind_a == DvdVideoFileKind::None || kind_b == DvdVideoFileKind::None) {
    return Compare(kind_a == DvdVideoFileKind::None, kind_b == DvdVideoFileKind::None);
  }
  return DVDVideoOrderBefore(a, b, kind_a, kind_b) ? -1 : DVDVideoOrderBefore(b, a, kind_b, kind_a);
}

// Each name from the root down, with a '\' in front of it.
template <typename NameOf>
std::u16string JoinNames(const Item& item, NameOf name_of) {
  std::vector<std::u16string_view> names;
  for (const Item* step = &item; step; step = step->GetParent()) names.push_back(name_of(*step));
  std::u16string path;
  for (std::u16string_view name : std::views::reverse(names)) path.append(1, u'\\').append(name);
  return path;
}

bool FollowsDirectoryCheckState(const Item& item) {
  return !item.TestFlags(ItemFlagsA::ContentEntry | ItemFlagsA::KeepsCheckState);
}

bool HasFollowingChild(const Item& directory) {
  for (const Item& child : Children(directory)) {
    if (FollowsDirectoryCheckState(child)) return true;
  }
  return false;
}

}  // namespace

bool CBaseIsoItemInfo::ForEachDescendant(UnaryOperation& operation) {
  for (Item* item = GetFirstChildItem(); item;) {
    if (!operation.Apply(*item->parent_, *item)) return false;
    item = operation.CanContinue() ? NextInPreOrder(item, this) : NextOutside(item, this);
  }
  return true;
}

int CBaseIsoItemInfo::CompareTo(const Item& other, SortKind kind) const {
  if (!owner_ || owner_->SortsInDvdVideoOrder()) return CompareInDvdVideoOrder(*this, other);
  if (IsDirectory() != other.IsDirectory()) return IsDirectory() ? -1 : 1;

  const auto then_by_name = [&](int order) {
    return order != 0 ? order : CompareNoCase(GetName(), other.GetName());
  };
  switch (kind) {
    case SortKind::Name: return then_by_name(0);
    case SortKind::Extension:
      return then_by_name(CompareNoCase(ExtensionOf(GetName()), ExtensionOf(other.GetName())));
    case SortKind::ModificationTime:
      return then_by_name(Compare(modification_time(), other.modification_time()));
    case SortKind::Size: return then_by_name(Compare(size_, other.size_));
    case SortKind::ListOrder: return Compare(GetListOrderValue(), other.GetListOrderValue());
    case SortKind::None: break;
  }
  return 0;
}

std::u16string CBaseIsoItemInfo::GetFullPath() const {
  return JoinNames(*this, [](const Item& item) { return item.GetName(); }).substr(1);
}

std::u16string CBaseIsoItemInfo::WritePath(FileSystemNameKind kind) const {
  return JoinNames(*this, [kind](const Item& item) -> std::u16string_view {
    const std::u16string_view long_name = item.GetHeldName(NameKind::Long);
    if (kind == FileSystemNameKind::Joliet && !long_name.empty()) return long_name;
    const std::u16string_view short_name = item.GetHeldName(NameKind::IsoLevel1);
    return short_name.empty() ? item.GetName() : short_name;
  });
}

CheckState CBaseIsoItemInfo::SummarizeChildren() const {
  const Item* first = GetFirstChildItem();
  if (!first) return CheckState::Unchecked;
  for (const Item& child : Children(*this)) {
    if (child.check_state_ != first->check_state_) return CheckState::Partial;
  }
  return first->check_state_;
}

void CBaseIsoItemInfo::SetCheckState(CheckState state) {
  check_state_ = state;
  if (state == CheckState::Partial) {
    if (IsDirectory()) check_state_ = SummarizeChildren();
  } else {
    std::vector<Item*> directories = {this};
    for (size_t i = 0; i < directories.size(); ++i) {
      for (Item& child : Children(*directories[i])) {
        if (!FollowsDirectoryCheckState(child)) continue;
        child.check_state_ = state;
        if (child.GetFirstChildItem()) directories.push_back(&child);
      }
    }
    // A child that keeps its own state makes its directory partly checked.
    for (Item* directory : std::views::reverse(directories)) {
      if (HasFollowingChild(*directory)) directory->check_state_ = directory->SummarizeChildren();
    }
  }
  for (Item* above = parent_; above; above = above->parent_) {
    above->check_state_ = above->SummarizeChildren();
  }
}

void CBaseIsoItemInfo::SetStateOfPdfFiles(int32_t state) {
  for (Item& item : Subtree(*this)) {
    if (!item.IsDirectory() && EqualsNoCase(ExtensionOf(item.GetName()), u".pdf")) {
      item.SetState(state);
    }
  }
}

std::optional<uint32_t> CBaseIsoItemInfo::FindLayerBreakBlock(uint32_t lowest, uint32_t highest) {
  constexpr uint64_t kBlockSize = 2048;
  constexpr uint64_t kEccBlockLength = 16;
  constexpr size_t kTitleSetPrefixLength = 6;  // "VTS_01"

  const uint64_t end = start_block_ + (GetDataLength() + kBlockSize - 1) / kBlockSize;
  const uint64_t from = std::max(start_block_, lowest);
  const uint64_t block = (from + kEccBlockLength - 1) / kEccBlockLength * kEccBlockLength;
  if (block >= end || block > highest) return std::nullopt;

  // Video may change layers only where a cell begins, which is certain just for the beginning of a
  // title set's menu and of its titles.
  const std::u16string_view name = GetName();
  if (EqualsNoCase(ExtensionOf(name), u".VOB")) {
    const std::u16string_view part = name.substr(std::min(name.size(), kTitleSetPrefixLength));
    const bool begins_with_cell = EqualsNoCase(part, u"_0.VOB") || EqualsNoCase(part, u"_1.VOB");
    if (!begins_with_cell || block != start_block_) return std::nullopt;
  }
  return static_cast<uint32_t>(block);
}

std::optional<LayerBreakPlace> CBaseIsoItemInfo::PlaceLayerBreak(uint32_t lowest,
                                                                 uint32_t highest) {
  if (const std::optional<uint32_t> block = FindLayerBreakBlock(lowest, highest)) {
    return LayerBreakPlace{.block = *block};
  }
  const std::u16string_view name = GetName();
  const bool title_set_vob =
      EqualsNoCase(ExtensionOf(name), u".VOB") && !EqualsNoCase(name, u"VIDEO_TS.VOB");
  IsoItemOwner* owner = GetOwner();
  if (!title_set_vob || !owner || !owner->GetTitleVobBreakFinder()) return std::nullopt;
  return owner->GetTitleVobBreakFinder()(*this, lowest, highest);
}

}  // namespace vorx
