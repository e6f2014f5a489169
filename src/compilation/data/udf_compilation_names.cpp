// The names of a data compilation's volumes and items.
#include "compilation/data/udf_compilation.h"
#include "compilation/data/volume_text.h"
#include "compilation/items/item_walk.h"
#include "compilation/names/name_assigner.h"
#include "core/api/vorx_api.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

// The two levels are treated as a pair: the volume name is written to both, and names are dropped
// or checked level by level through this array. IsIsoLevel() must cover the same kinds.
constexpr NameKind kIsoLevels[] = {NameKind::IsoLevel1, NameKind::IsoLevel2};

bool IsIsoLevel(NameKind kind) {
  return kind == NameKind::IsoLevel1 || kind == NameKind::IsoLevel2;
}

// The mark of a name that the user has given.
ItemFlagsB GivenMark(NameKind kind) {
  switch (kind) {
    case NameKind::IsoLevel1: return ItemFlagsB::IsoLevel1NameGiven;
    case NameKind::IsoLevel2: return ItemFlagsB::IsoLevel2NameGiven;
    case NameKind::Long: return ItemFlagsB::LongNameGiven;
    default: return ItemFlagsB::None;
  }
}

void DropNameUnlessGiven(CBaseIsoItemInfo& item, NameKind kind) {
  if (!item.TestFlags(GivenMark(kind))) item.SetNameOfKind(kind, u"");
}

}  // namespace

// ---- Volume names

std::u16string CUDFCompilationImpl::GetIsoVolumeName() {
  // SetIsoVolumeName() stores the same text at both levels, so reading level 1 is enough.
  return std::u16string(GetRootItem()->GetHeldName(NameKind::IsoLevel1));
}

std::u16string CUDFCompilationImpl::GetJolietVolumeName() {
  return std::u16string(GetRootItem()->GetHeldName(NameKind::Long));
}

void CUDFCompilationImpl::SetIsoVolumeName(std::u16string_view name) {
  std::u16string valid(name);
  CNameAssignerBase assigner;
  // Level 1 character rules apply to the volume name even where it is stored as the level 2 name,
  // and the length limit is that of a volume name, not of a file name.
  assigner.SetUpCharacterRules(iso_.character_set, NameKind::IsoLevel1, /*strict=*/true);
  assigner.MakeValidName(valid, NameKind::IsoLevel1, kIsoVolumeNameLimit);
  for (const NameKind level : kIsoLevels) GetRootItem()->SetNameOfKind(level, valid);
}

void CUDFCompilationImpl::SetJolietVolumeName(std::u16string_view name) {
  CBaseIsoItemInfo& root = *GetRootItem();
  // For the root, GetNameLimits() answers a volume limit: the UDF one when only UDF carries long
  // names, the Joliet one otherwise. The valid text becomes both the root's own name and its
  // Joliet name.
  const std::u16string valid = MakeLongVolumeName(name, GetNameLimits(root).long_name);
  root.SetName(valid);
  root.SetJolietName(valid);
}

void CUDFCompilationImpl::SetUDFVolumeName(std::u16string_view name) {
  // Unlike the other two volume names, this one is not held by the root item, so it can differ
  // from the root's names in text and length.
  udf_volume_name_ = MakeLongVolumeName(name, kUdfVolumeNameLimit);
}

std::u16string CUDFCompilationImpl::MakeLongVolumeName(std::u16string_view name,
                                                       uint32_t limit) const {
  const NamingRules rules = GetNamingRules();
  CNameAssignerBase assigner;
  assigner.SetUpForRules(rules, NameKind::Long);
  // The narrower repertoire applies only when the content type is something other than plain data
  // and the global settings do not relax it. It must be chosen before MakeValidName() runs.
  if (rules.restricted_long_names && !GetVorxAPI().settings().relax_volume_names) {
    assigner.UseRestrictedRepertoire();
  }
  std::u16string valid(name);
  assigner.MakeValidName(valid, NameKind::Long, limit);
  return valid;
}

// Passes each name through its own setter again, so that names accepted under earlier rules come
// to fit the present character set, content type and limits. The ISO and Joliet getters return
// copies, so their setters never read from the string they are replacing.
void CUDFCompilationImpl::RevalidateVolumeNames() {
  SetIsoVolumeName(GetIsoVolumeName());
  SetJolietVolumeName(GetJolietVolumeName());
  SetUDFVolumeName(GetUDFVolumeName());
}

void CUDFCompilationImpl::FillVolumeDescriptor(VolumeDescriptorInfo& info) {
  // This is a copy, so the volume name reaches the descriptor without changing the texts in the
  // settings.
  VolumeTexts<std::string> texts = settings_.iso_texts;
  texts.volume = ConvertToNarrow(GetIsoVolumeName());
  info = {.texts = ConvertVolumeTexts(texts, iso_.character_set),
          .creation = settings_.dates.creation,
          .modification = settings_.dates.modification,
          .expiration = settings_.dates.expiration,
          .effective = settings_.dates.effective};
}

SupplementaryDescriptorInfo CUDFCompilationImpl::GetSupplementaryDescriptorInfo() {
  // At most one of the two is set. With iso_.joliet on, iso1999_ picks `enhanced` over `joliet`;
  // with it off, both are false whatever iso1999_ says.
  SupplementaryDescriptorInfo info{.joliet = iso_.joliet && !iso1999_,
                                   .enhanced = iso_.joliet && iso1999_};
  if (HasLongNames()) {
    info.texts = settings_.wide_texts;
    info.texts.volume = GetJolietVolumeName();
  }
  return info;
}

// ---- Item names

std::u16string CUDFCompilationImpl::GetItemName(CBaseIsoItemInfo& item) {
  // An ordinary item may get its name made on this call, which is why `item` is not const. The
  // root instead answers the volume name that belongs to the current name mode.
  if (&item != GetRootItem()) return std::u16string(item.GetOrMakeName(settings_.name_mode));
  if (IsIsoLevel(settings_.name_mode)) return GetIsoVolumeName();
  return HasOnlyUdfLongNames() ? GetUDFVolumeName() : GetJolietVolumeName();
}

void CUDFCompilationImpl::SetItemName(std::u16string_view name, CBaseIsoItemInfo& item) {
  const std::u16string text(name);  // `name` may be one of the names that change
  if (&item == GetRootItem()) return SetRootName(text);

  const NameKind mode = settings_.name_mode;
  item.SetNameOfKind(mode, text);
  item.SetFlags(GivenMark(mode), true);
  // A new ISO name touches its own level only. The steps below run for the other modes, where the
  // ISO names may have been derived from the name just replaced.
  if (IsIsoLevel(mode)) return;
  // The names that were made from the old one are made anew.
  for (const NameKind level : kIsoLevels) DropNameUnlessGiven(item, level);
  // In Long mode the mark was set a few lines above, so the new name stays; in other modes a long
  // name that the user did not give is dropped.
  DropNameUnlessGiven(item, NameKind::Long);
  if (mode == NameKind::Long && item.HasNoSourcePath()) item.SetName(text);
}

void CUDFCompilationImpl::SetRootName(std::u16string_view name) {
  CBaseIsoItemInfo& root = *GetRootItem();
  // When this is true, one text goes to the ISO, Joliet and UDF volume names alike. Otherwise an
  // ISO name mode changes the ISO name alone, and a long name mode changes the Joliet and UDF
  // names, each only if that file system is in use.
  const bool names_all = IsUDFOnly() || settings_.single_volume_name;
  if (names_all || IsIsoLevel(settings_.name_mode)) {
    SetIsoVolumeName(name);
    root.SetFlags(ItemFlagsB::IsoLevel1NameGiven | ItemFlagsB::IsoLevel2NameGiven, true);
    if (!names_all) return;
  } else {
    root.SetFlags(ItemFlagsB::LongNameGiven, true);
  }
  if (names_all || iso_.joliet) SetJolietVolumeName(name);
  if (names_all || HasUdf()) SetUDFVolumeName(name);
}

// ---- Rules and limits

NamingRules CUDFCompilationImpl::GetNamingRules() const {
  return {.character_set = iso_.character_set,
          .name_mode = settings_.name_mode,
          .iso_level = iso_.level,
          .any_characters = any_characters_,
          .allow_semicolon = AllowSemicolonInLongNames(),
          .restricted_long_names = DetermineContentType() != ContentType::Data};
}

uint32_t CUDFCompilationImpl::GetMaxLongNameLength(std::u16string_view own_name) const {
  return GetMaxNameLength(NameKind::Long, own_name);
}

// The tests run from the most specific to the most general. A name counts only when the file
// system is UDF alone, where the limit depends on the name itself; without a name the answer is a
// general limit for the kind. ISO 9660:1999 takes precedence over the long Joliet setting, and
// kinds that are neither ISO nor long get 0.
uint32_t CUDFCompilationImpl::GetMaxNameLength(NameKind kind,
                                               std::optional<std::u16string_view> name) const {
  if (kind == NameKind::IsoLevel1) return kIsoLevel1StemLimit;
  if (kind == NameKind::IsoLevel2) return kIsoLevel2NameLimit;
  if (kind != NameKind::Long) return 0;
  if (name && settings_.file_system == FileSystemKind::Udf) return GetUdfNameLimit(*name);
  if (HasOnlyUdfLongNames()) return kUdfWideNameLimit;
  if (iso1999_) return kIso1999NameLimit;
  return iso_.long_joliet_names ? kLongJolietNameLimit : kJolietNameLimit;
}

CUDFCompilationImpl::NameLimits CUDFCompilationImpl::GetNameLimits(
    const CBaseIsoItemInfo& item) const {
  // The root's names are volume names and have limits of their own.
  if (&item == first_tree_->GetRoot()) {
    return {kIsoVolumeNameLimit,
            HasOnlyUdfLongNames() ? kUdfVolumeNameLimit : kJolietVolumeNameLimit};
  }
  // Any mode other than level 2, long names included, gets the level 1 stem limit for the ISO
  // name.
  const bool level2 = settings_.name_mode == NameKind::IsoLevel2;
  return {level2 ? kIsoLevel2NameLimit : kIsoLevel1StemLimit, GetMaxNameLength(NameKind::Long)};
}

void CUDFCompilationImpl::ResetIsoNames() {
  const NamingRules rules = GetNamingRules();
  // The root's names are the volume's, which nothing would make anew.
  const std::u16string volume_name = GetIsoVolumeName();
  for (CBaseIsoItemInfo& item : Subtree(*GetRootItem())) {
    for (const NameKind level : kIsoLevels) {
      // A name that breaks the present rules loses its mark first, so the next line drops it even
      // if the user gave it. A given name that is still valid survives.
      if (!IsValidName(item.GetHeldName(level), rules)) item.SetFlags(GivenMark(level), false);
      DropNameUnlessGiven(item, level);
    }
    item.SetFlags(ItemFlagsB::IsoLevel1NamesAssigned | ItemFlagsB::IsoLevel2NamesAssigned, false);
  }
  // The loop also visits the root and may have dropped its names, so the copy taken beforehand is
  // put back, made valid under the present rules.
  SetIsoVolumeName(volume_name);
}

void CUDFCompilationImpl::FitLongNames() {
  const uint32_t limit = GetMaxNameLength(NameKind::Long);
  CNameAssignerBase assigner;
  assigner.SetUpForRules(GetNamingRules(), NameKind::Long);
  for (CBaseIsoItemInfo& item : Subtree(*GetRootItem())) {
    std::u16string name(item.GetHeldName(NameKind::Long));
    // A held name shorter than both the limit and the item's own name was probably cut under a
    // tighter limit. With an own name of 100 characters, a held name of 64 and a limit of 110, it
    // is given up; with a limit of 64 it stays. A name that the user gave is not reconsidered on
    // this ground.
    const bool could_be_longer = name.size() < limit && name.size() < item.GetOwnName().size() &&
                                 !item.TestFlags(ItemFlagsB::LongNameGiven);
    // A name over the limit is given up as a whole rather than shortened, and it loses the user's
    // mark too.
    if (name.size() > limit || could_be_longer) {
      name.clear();
      item.SetFlags(ItemFlagsB::LongNameGiven, false);
    }
    assigner.MakeValidName(name, NameKind::Long, limit);
    item.SetJolietName(name);
  }
}

}  // namespace vorx
