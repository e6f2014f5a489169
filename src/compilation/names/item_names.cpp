#include "compilation/names/item_names.h"

#include <algorithm>
#include <unordered_map>

#include "compilation/items/item_walk.h"
#include "compilation/names/name_assigner.h"
#include "contracts/progress.h"
#include "platform/text_case.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;

struct NameMarks {
  ItemFlagsB given;
  ItemFlagsB children_assigned;
};

NameMarks MarksOf(NameKind kind) {
  using enum ItemFlagsB;
  if (kind == NameKind::IsoLevel1) return {IsoLevel1NameGiven, IsoLevel1NamesAssigned};
  if (kind == NameKind::IsoLevel2) return {IsoLevel2NameGiven, IsoLevel2NamesAssigned};
  return {LongNameGiven, LongNamesAssigned};
}

// Names the items of one directory, in one kind.
class DirectoryNamer {
 public:
  DirectoryNamer(const IsoItemOwner* owner, NameKind kind)
      : owner_(owner),
        kind_(kind),
        marks_(MarksOf(kind)),
        rules_(owner ? owner->GetNamingRules() : NamingRules()),
        registry_(/*ignores_case=*/kind == NameKind::Long) {}

  bool SetUp() {
    if (rules_.any_characters) assigner_.UseAnyCharacters();
    if (kind_ == NameKind::Long && rules_.restricted_long_names)
      assigner_.UseRestrictedRepertoire();
    return assigner_.SetUpForRules(rules_, kind_);
  }

  void Name(Item& item) {
    Item* const directory = item.GetParent();
    if (directory && !directory->TestFlags(marks_.children_assigned)) {
      directory->SetFlags(marks_.children_assigned, true);
      NameAllChildren(*directory);
    } else if (!item.GetName().empty()) {
      NameLatecomers(item);
    }
  }

 private:
  bool HasGivenName(const Item& item) const {
    return item.TestFlags(marks_.given) && !item.GetHeldName(kind_).empty();
  }

  // A given name wins: the earlier sibling that holds it is named afresh.
  void NameAllChildren(const Item& directory) {
    registry_.Reserve(directory.CountChildren());
    bool any_given = false;
    for (const Item& child : Children(directory)) any_given |= HasGivenName(child);

    const auto key_of = [&](const Item& item) { return registry_.KeyOf(item.GetHeldName(kind_)); };
    std::unordered_map<std::u16string, Item*> holders;
    for (Item& child : Children(directory)) {
      if (!HasGivenName(child)) {
        Assign(child, SourceOf(child));
      } else if (registry_.AddName(child.GetHeldName(kind_)) > 1) {
        Item& earlier = *holders.at(key_of(child));
        Assign(earlier, SourceOf(earlier));
        holders[key_of(earlier)] = &earlier;
      }
      if (any_given) holders[key_of(child)] = &child;
    }
  }

  // Collecting the names in use costs as much for one item as for all that have arrived since.
  void NameLatecomers(Item& item) {
    Item* const first = item.GetParent() ? item.GetParent()->GetFirstChildItem() : nullptr;
    const ItemWalk siblings(first, item.GetParent(), /*descend=*/false);
    if (first) registry_.Reserve(item.GetParent()->CountChildren());
    for (const Item& sibling : siblings) {
      if (&sibling != &item) registry_.AddName(sibling.GetHeldName(kind_));
    }
    const bool keeps_given = kind_ == NameKind::Long && HasGivenName(item);
    Assign(item, keeps_given ? item.GetHeldName(kind_) : SourceOf(item));
    for (Item& sibling : siblings) {
      if (sibling.GetHeldName(kind_).empty()) Assign(sibling, SourceOf(sibling));
    }
  }

  std::u16string_view SourceOf(const Item& item) const {
    const bool dos = kind_ == NameKind::IsoLevel1 && rules_.character_set == CharacterSet::Dos;
    return dos && !item.GetSourceName().empty() ? item.GetSourceName() : item.GetName();
  }

  void Assign(Item& item, std::u16string_view source) {
    // Of the two sets without small letters, only this one has letters beyond ASCII.
    const bool dos = kind_ != NameKind::Long && rules_.character_set == CharacterSet::Dos;
    name_.assign(source);
    if (dos) std::ranges::transform(name_, name_.begin(), [](char16_t c) { return ToUpper(c); });
    if (!name_.empty()) {
      const NameRole role = !item.GetParent()    ? NameRole::Volume
                            : item.IsDirectory() ? NameRole::Directory
                                                 : NameRole::File;
      SetLimitsFor(item, role);
      if (kind_ == NameKind::IsoLevel1) {
        assigner_.MakeShortName(name_, role);
      } else {
        assigner_.MakeFittedName(name_, role);
      }
      if (kind_ == NameKind::Long) PairSurrogates(name_);
      assigner_.MakeUniqueName(registry_, name_, item.IsDirectory());
    }
    item.SetNameOfKind(kind_, name_);
  }

  void SetLimitsFor(const Item& item, NameRole role) {
    if (kind_ == NameKind::Long) {
      const uint32_t limit =
          owner_ ? owner_->GetMaxLongNameLength(item.GetName()) : kJolietNameLimit;
      assigner_.SetLimits(limit, limit);
    } else {
      const uint32_t limit =
          kind_ == NameKind::IsoLevel1 ? kIsoLevel1StemLimit : kIsoLevel2NameLimit;
      assigner_.SetLimits(role == NameRole::Volume ? kIsoVolumeNameLimit : limit, limit);
    }
  }

  const IsoItemOwner* const owner_;
  const NameKind kind_;
  const NameMarks marks_;
  const NamingRules rules_;
  CNameAssignerBase assigner_;
  CBinarySearchTree registry_;
  std::u16string name_;  // the name being made, kept for the room it has grown
};

}  // namespace

void MakeNames(CBaseIsoItemInfo& item, NameKind kind) {
  DirectoryNamer namer(item.GetOwner(), kind);
  if (namer.SetUp()) namer.Name(item);
}

void DropMadeNames(CBaseIsoItemInfo& directory) {
  for (const NameKind kind : {NameKind::IsoLevel1, NameKind::IsoLevel2, NameKind::Long}) {
    const NameMarks marks = MarksOf(kind);
    directory.SetFlags(marks.children_assigned, false);
    for (Item& item : Descendants(directory)) {
      item.SetFlags(marks.children_assigned, false);
      if (!item.TestFlags(marks.given)) item.SetNameOfKind(kind, u"");
    }
  }
}

bool CMakeNames::Apply(CBaseIsoItemInfo& parent, CBaseIsoItemInfo& item) {
  if (!IsAborted()) {
    const bool iso = kind_ == FileSystemNameKind::Iso9660;
    if ((iso ? item.GetOrMakeIsoName() : item.GetOrMakeName(NameKind::Long)).empty()) {
      AddVisibleError(u"An item has no name, in the folder " + parent.GetFullPath());
      succeeded_ = false;
    }
  }
  if (progress_) progress_->Update();
  return succeeded_;
}

// An abort leaves items without names, so it must not pass for success wherever it is seen.
bool CMakeNames::IsAborted() {
  const bool aborted = progress_ && progress_->IsAborted();
  if (aborted) succeeded_ = false;
  return aborted;
}

}  // namespace vorx
