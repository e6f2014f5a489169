// Making, copying and linking an item, and its names and flags.
#include "compilation/items/iso_item.h"

#include <algorithm>
#include <utility>

#include "compilation/items/child_index.h"
#include "compilation/items/item_extras.h"
#include "compilation/names/item_names.h"
#include "contracts/file_system/entry_snapshots.h"
#include "contracts/file_system/rock_ridge_info.h"
#include "contracts/file_system/time_records.h"
#include "foundation/files/portable_file.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {

#if defined(__linux__) && defined(__LP64__)
// There is one for each file.
static_assert(sizeof(CBaseIsoItemInfo) == 160);
#endif

namespace {

// Items taken from an existing file system start with these bits; hidden and directory are added
// as the source shows.
constexpr uint32_t kCopiedAttributes = kFileAttributeReadOnly | kFileAttributeNormal;

// The ISO 9660 and UDF extensions are asked separately, and one hidden mark is enough. An entry
// with neither extension counts as visible.
bool IsHiddenEntry(IVorxFileSystemEntry& entry) {
  const auto* iso = FindExtensionOf<IVorxFSExtCDFS>(entry);
  const auto* udf = FindExtensionOf<IVorxFileSystemExtensionUDF>(entry);
  return (iso && (iso->GetFileFlags() & IVorxFSExtCDFS::kHidden)) ||
         (udf && (udf->GetFileCharacteristics() & IVorxFileSystemExtensionUDF::kHidden));
}

// Whether every time of the attributes comes back unchanged through the local calendar fields, by
// which the interface copies them.
bool KeepsItsTimes(const CEditableRockRidgeInfo& posix) {
  for (int32_t i = 0; i < kPosixTimeCount; ++i) {
    // Only times whose flag is set matter: flags of 5, binary 101, test times 0 and 2.
    if ((posix.GetTimeFlags() >> i & 1) && !posix.time(i).GetLocalTm()) return false;
  }
  return true;
}

// The engine's own Rock Ridge attributes copy themselves, without that detour.
VorxPtr<IVorxFileSystemExtension> CloneExtension(const IVorxFileSystemExtension* extension) {
  // The cast gives null for a foreign class as well as for a null extension, and both go to
  // CloneFileSystemExtension.
  const auto* own = dynamic_cast<const CEditableRockRidgeInfo*>(extension);
  if (own && KeepsItsTimes(*own)) return VorxPtr<IVorxFileSystemExtension>(own->Clone());
  return CloneFileSystemExtension(extension);
}

// Null when the item's Rock Ridge attributes are not the engine's own.
CEditableRockRidgeInfo* EditableRockRidgeOf(CBaseIsoItemInfo& item) {
  return dynamic_cast<CEditableRockRidgeInfo*>(FindExtensionOf<IVorxFSExtPosix>(item));
}

}  // namespace

CBaseIsoItemInfo::CBaseIsoItemInfo(IsoItemOwner* owner) : owner_(owner) {
  SetAddedTime(CPortableTime::Now());
}

CBaseIsoItemInfo::CBaseIsoItemInfo(IsoItemOwner* owner, const CPortableFile& file)
    : CBaseIsoItemInfo(owner) {
  SetSourcePath(file.GetPath());
  SetName(file.GetLeafName());
  SetSourceName(GetName());

  FileInfoRecord info;
  // If the file cannot be queried, the item still has its path and names, and the fields below
  // keep their initial values.
  if (!file.GetFileInfo(&info)) return;
  SetCreationTime(info.creation_time);
  SetModificationTime(info.last_write_time);
  attributes_ = info.attributes;
  size_ = info.IsDirectory() ? 0 : info.size;
}

CBaseIsoItemInfo::CBaseIsoItemInfo(IsoItemOwner* owner, CFileSystemItem& source) : owner_(owner) {
  SetAllTimes(source.GetRecordTime());
  // Kept whole: the drivers have cut the versions from the names of ISO 9660 and Joliet, and a
  // name of Rock Ridge or UDF may end in ";1" as any other.
  SetName(source.GetName());
  SetMacValue(source.GetMacValue());
  start_block_ = source.GetStartBlock();
  // This assigns the whole field, so the hidden and directory bits can only be added after it.
  attributes_ = kCopiedAttributes;
  if (source.GetAttributeBits() & kHiddenAttribute) attributes_ |= kFileAttributeHidden;
  if (CFileItem* file = source.AsFile()) {
    CopyContentFrom(*file);
  } else {
    attributes_ |= kFileAttributeDirectory;
  }
  // Must come after SetName, because a Rock Ridge extension may borrow the text of the own name
  // from here on.
  CloneExtensionsOf(source);
  SetListOrderValue(source.GetListOrderValue());
}

CBaseIsoItemInfo::CBaseIsoItemInfo(IsoItemOwner* owner, IVorxFileSystemEntry& entry)
    : owner_(owner) {
  SetAllTimes(GetEntryTime(entry));
  SetName(TextOrEmpty(entry.GetName()));
  start_block_ = static_cast<uint32_t>(entry.GetLocation());
  if (const auto* mac = FindExtensionOf<IVorxFSExtMAC>(entry)) {
    SetMacValue(static_cast<uint32_t>(mac->GetResourceForkBlock()));
  }
  attributes_ = kCopiedAttributes;
  if (IsHiddenEntry(entry)) attributes_ |= kFileAttributeHidden;
  if (entry.IsDirectory()) {
    attributes_ |= kFileAttributeDirectory;
  } else {
    // Only the kind and the size are recorded for a file; no content handle is taken from the
    // entry.
    SetEntryKind(EntryKind::Imported);
    size_ = entry.GetSize();
  }
  CloneExtensionsOf(entry);
}

CBaseIsoItemInfo::~CBaseIsoItemInfo() { DeleteChildren(); }

void CBaseIsoItemInfo::CopyContentFrom(CFileItem& source) {
  SetEntryKind(source.GetEntryKind());
  if (GetEntryKind() == EntryKind::Imported) multisession_state_ = MultisessionState::Imported;
  size_ = source.GetDataLength();
  content_handle_.reset(source.CloneContentHandle());
  // The extras are allocated only for a file that has something to put there, here a second handle
  // and below a nonzero value.
  if (VorxPtr<CVorxIsoHandle> second{source.CloneSecondContentHandle()}) {
    EditExtras().second_content_handle = std::move(second);
  }
  if (!source.GetSourcePath().empty()) SetSourcePath(source.GetSourcePath());
  const uint32_t fs_value_a = source.GetFsValueA();
  const uint32_t fs_value_b = source.GetFsValueB();
  if (fs_value_a != 0 || fs_value_b != 0) {
    EditExtras().fs_value_a = fs_value_a;
    EditExtras().fs_value_b = fs_value_b;
  }
  SetFileOrderValue(source.GetFileOrderValue());
}

template <typename Source>
void CBaseIsoItemInfo::CloneExtensionsOf(Source& source) {
  for (int32_t i = 0, count = source.GetExtensionCount(); i < count; ++i) {
    AddExtension(CloneExtension(source.GetExtension(i)));
  }
  // A file's Rock Ridge name is mostly its own name, which is then kept once. The item never
  // removes that extension, and takes the name back before it changes its own.
  if (CEditableRockRidgeInfo* posix = EditableRockRidgeOf(*this)) {
    posix->BorrowName(own_name_.view());
  }
}

// Copies properties, not structure: the parent, siblings, children and content handle stay this
// item's own.
void CBaseIsoItemInfo::CopyPropertiesFrom(const CBaseIsoItemInfo& other) {
  if (&other == this) return;
  // If neither item has extras, there is nothing to copy and none are allocated. If only this one
  // has them, the block still runs, so that the other's empty values replace the old ones.
  if (extras_ || other.extras_) {
    SetSourcePath(other.GetSourcePath());
    SetSourceName(other.GetSourceName());
    ItemAnnotations annotations = other.GetAnnotations();
    // This one annotation is not taken over.
    annotations.text_b = GetAnnotations().text_b;
    EditAnnotations() = std::move(annotations);
  }
  // The name goes first. Changing it can save the old text as a separate long name, which the flag
  // and the rarities copied below then overwrite.
  SetName(other.GetName());
  level1_name_ = other.level1_name_;
  long_name_is_own_ = other.long_name_is_own_;
  KeepModificationTime(other.modification_time());
  other_times_ = other.other_times_ ? std::make_unique<OtherTimes>(*other.other_times_) : nullptr;
  CopyRaritiesFrom(other);
  SetSize(other.size_);
  // The setter is needed here, since the parent's child index must go if the directory bit
  // changes.
  SetAttributes(other.attributes_);
  flags_a_ = other.flags_a_;
  flags_b_ = other.flags_b_;
  byte_value_ = other.byte_value_;
  multisession_state_ = other.multisession_state_;
  SetMacValue(other.GetMacValue());
  start_block_ = other.start_block_;
}

// All but the child index.
void CBaseIsoItemInfo::CopyRaritiesFrom(const CBaseIsoItemInfo& other) {
  if (!rarities_ && !other.rarities_) return;
  static const Rarities kNone;
  // An item without rarities counts as one with all defaults, so older values here are reset and
  // not left behind.
  const Rarities& theirs = other.rarities_ ? *other.rarities_ : kNone;
  Rarities& mine = EditRarities();
  mine.level2_name = theirs.level2_name;
  mine.long_name = theirs.long_name;
  mine.directory_count = theirs.directory_count;
  mine.file_count = theirs.file_count;
  mine.file_order = theirs.file_order;
  mine.list_order = theirs.list_order;
}

// Const, because a lookup on a const item may have to create the child index that is kept in here.
CBaseIsoItemInfo::Rarities& CBaseIsoItemInfo::EditRarities() const {
  if (!rarities_) rarities_ = std::make_unique<Rarities>();
  return *rarities_;
}

// The first child also stands for the last child and the child count, as Link and Unlink change
// the three together.
bool CBaseIsoItemInfo::Rarities::IsUnused() const {
  return !first_child && !child_index && level2_name.empty() && long_name.empty() &&
         directory_count == 0 && file_count == 0 && file_order == 0 && list_order == 0 &&
         !name_buffers.iso && !name_buffers.joliet;
}

void CBaseIsoItemInfo::DropChildIndex() const {
  if (rarities_) rarities_->child_index.reset();
}

void CBaseIsoItemInfo::SetCounts(uint32_t directory_count, uint32_t file_count) {
  // Zeros are written only if the rarities exist already and may hold older counts; they are no
  // reason to allocate.
  if (rarities_ || directory_count != 0 || file_count != 0) {
    EditRarities().directory_count = directory_count;
    rarities_->file_count = file_count;
  }
}

void CBaseIsoItemInfo::SetFileOrderValue(int32_t value) {
  if (value != GetFileOrderValue()) EditRarities().file_order = value;
}

void CBaseIsoItemInfo::SetListOrderValue(int32_t value) {
  if (value != GetListOrderValue()) EditRarities().list_order = value;
}

void CBaseIsoItemInfo::CopyPropertiesAndDropExtents(const CBaseIsoItemInfo& other) {
  CopyPropertiesFrom(other);
  DropDataExtentsExtension();
  // Runs until nothing is removed, so several extensions of this type all go.
  while (RemoveExtension(FindExtension(VorxFSExtensionsType::UDFFileDataExtents))) {
  }
}

// Reading an item without extras gives one shared empty object. Only EditExtras allocates, which
// is why the setters first compare the new value with the current one.
const CBaseIsoItemInfo::Extras& CBaseIsoItemInfo::extras() const {
  static const Extras kNone;
  return extras_ ? *extras_ : kNone;
}

CBaseIsoItemInfo::Extras& CBaseIsoItemInfo::EditExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

const ItemAnnotations& CBaseIsoItemInfo::GetAnnotations() const { return extras().annotations; }

uint32_t CBaseIsoItemInfo::GetMacValue() const { return extras().mac_value; }

void CBaseIsoItemInfo::SetMacValue(uint32_t value) {
  if (value != GetMacValue()) EditExtras().mac_value = value;
}

uint32_t CBaseIsoItemInfo::GetFsValueA() const { return extras().fs_value_a; }

uint32_t CBaseIsoItemInfo::GetFsValueB() const { return extras().fs_value_b; }

int32_t CBaseIsoItemInfo::GetState() const { return extras().state; }

void CBaseIsoItemInfo::SetState(int32_t state) {
  if (state != GetState()) EditExtras().state = state;
}

ItemAnnotations& CBaseIsoItemInfo::EditAnnotations() { return EditExtras().annotations; }

// Answers only what is stored and makes nothing; an empty text means that there is no such name
// yet. The view points into the item and is good only until that name changes.
std::u16string_view CBaseIsoItemInfo::GetHeldName(NameKind kind) const {
  switch (kind) {
    case NameKind::Own: return own_name_.view();
    case NameKind::IsoLevel1: return level1_name_.view();
    case NameKind::IsoLevel2: return rarities_ ? rarities_->level2_name.view() : u"";
    case NameKind::Long:
      if (long_name_is_own_) return own_name_.view();
      return rarities_ ? rarities_->long_name.view() : u"";
  }
  return u"";
}

// For a long name this is the separate text even while long_name_is_own_ is set, so whoever writes
// it must keep that flag in step, as SetNameOfKind does.
CompactText& CBaseIsoItemInfo::EditName(NameKind kind) {
  if (kind == NameKind::Own) return own_name_;
  if (kind == NameKind::IsoLevel1) return level1_name_;
  Rarities& rarities = EditRarities();
  return kind == NameKind::IsoLevel2 ? rarities.level2_name : rarities.long_name;
}

std::u16string_view CBaseIsoItemInfo::GetOrMakeName(NameKind kind) {
  // A derived name is made on first use and then kept. It is looked up again because MakeNames
  // stores its result in the item, and it may still be empty.
  if (GetHeldName(kind).empty()) MakeNames(*this, kind);
  return GetHeldName(kind);
}

std::u16string_view CBaseIsoItemInfo::GetOrMakeIsoName() {
  // An item without an owner has no naming rules and uses level 1.
  return GetOrMakeName(owner_ ? owner_->GetNamingRules().iso_level : NameKind::IsoLevel1);
}

void CBaseIsoItemInfo::SetNameOfKind(NameKind kind, std::u16string_view name) {
  // The name may be one of this item's own, which the changes below would free. A long name that
  // is the own name, as most are, needs no copy.
  const bool is_own_long_name = kind == NameKind::Long && !name.empty() && name == GetName();
  CompactText copy(is_own_long_name ? std::u16string_view() : name);
  if (kind == NameKind::Own) {
    // The extension may be reading the text of own_name_, so it must have its own copy before that
    // text is replaced.
    if (CEditableRockRidgeInfo* posix = EditableRockRidgeOf(*this)) posix->TakeBackName();
  }
  if (kind == NameKind::Long) {
    long_name_is_own_ = is_own_long_name;
  } else if (kind == NameKind::Own && long_name_is_own_) {
    // The long name has relied on the own name until now and must outlive the change. If both are
    // "Readme.txt" and the own name becomes "Notes.txt", the long name is still "Readme.txt".
    EditName(NameKind::Long) = own_name_;
    long_name_is_own_ = false;
  }
  const bool is_rare = kind == NameKind::IsoLevel2 || kind == NameKind::Long;
  // Clearing a rare name that was never stored needs no allocation.
  if (is_rare && !rarities_ && copy.empty()) return;

  ChildIndex* index = kind == NameKind::Own && parent_ ? parent_->FoundChildIndex() : nullptr;
  // The index finds the entry by the hash of the current name, so the item leaves under the old
  // name and returns under the new one.
  if (index) index->Remove(*this);
  EditName(kind) = std::move(copy);
  if (index) index->Add(*this);
}

const CFileSystemNameBuffer* CBaseIsoItemInfo::GetFileSystemName(FileSystemNameKind kind) {
  switch (kind) {
    case FileSystemNameKind::Iso9660: {
      const std::u16string_view name = GetOrMakeIsoName();
      // The buffer lives in the item. The pointer serves until the name is released, and another
      // call for the same kind rebuilds the text behind it.
      return &EditRarities().name_buffers.iso.emplace(name);
    }
    case FileSystemNameKind::Joliet: {
      const std::u16string_view name = GetOrMakeName(NameKind::Long);
      if (name.empty()) return nullptr;
      return &EditRarities().name_buffers.joliet.emplace(name);
    }
  }
  return nullptr;
}

void CBaseIsoItemInfo::ReleaseFileSystemName(FileSystemNameKind kind) {
  if (!rarities_) return;
  NameBuffers& buffers = rarities_->name_buffers;
  if (kind == FileSystemNameKind::Iso9660) buffers.iso.reset();
  if (kind == FileSystemNameKind::Joliet) buffers.joliet.reset();
  // If the buffer was the last thing in use, the whole block is given back; children, rare names,
  // counts or order values keep it.
  if (rarities_->IsUnused()) rarities_.reset();
}

CPortableTime CBaseIsoItemInfo::ForWriting(CPortableTime own_time) const {
  // A time set by the owner overrides that of every item; without one, the item's own time is
  // written.
  return owner_ ? owner_->GetTimeForWriting().value_or(own_time) : own_time;
}

void CBaseIsoItemInfo::SetAllTimes(CPortableTime time) {
  KeepModificationTime(time);
  // Without this block GetTime answers the modification time for every kind, so one stored value
  // serves them all.
  other_times_.reset();
}

CPortableTime CBaseIsoItemInfo::GetTime(ItemTime which) const {
  return other_times_ ? (*other_times_)[static_cast<size_t>(which)] : modification_time();
}

void CBaseIsoItemInfo::SetTime(ItemTime which, CPortableTime time) {
  if (!other_times_) {
    // Equal to the shared time, so no separate block is needed. Otherwise the block starts with
    // the shared time everywhere, and only the requested entry changes.
    if (time == modification_time()) return;
    other_times_ = std::make_unique<OtherTimes>();
    other_times_->fill(modification_time());
  }
  (*other_times_)[static_cast<size_t>(which)] = time;
}

void CBaseIsoItemInfo::SetModificationTime(CPortableTime time) {
  // The other times have followed the modification time so far and must be pinned before it moves.
  // If all are 10:00 and this sets 12:00, the creation time still answers 10:00.
  if (!other_times_ && time != modification_time()) {
    other_times_ = std::make_unique<OtherTimes>();
    other_times_->fill(modification_time());
  }
  KeepModificationTime(time);
}

void CBaseIsoItemInfo::SetAttributes(uint32_t attributes) {
  // The XOR leaves the directory bit set only if it flips. The parent's index may list its
  // subdirectories, and that list would then be wrong.
  if (parent_ && ((attributes ^ attributes_) & kFileAttributeDirectory)) parent_->DropChildIndex();
  attributes_ = attributes;
}

uint16_t CBaseIsoItemInfo::GetAttributeBits() const {
  return (IsHidden() ? kHiddenAttribute : 0) |
         (TestFlags(ItemFlagsA::Associated) ? kAssociatedAttribute : 0);
}

// Three flags hold five kinds. Linked wins over the others; imported with fixed is Placed,
// imported alone Imported, fixed alone Fixed, and none of them New.
EntryKind CBaseIsoItemInfo::GetEntryKind() const {
  if (TestFlags(ItemFlagsA::EntryKindLinked)) return EntryKind::Linked;
  const bool fixed = TestFlags(ItemFlagsA::EntryKindFixed);
  if (TestFlags(ItemFlagsA::EntryKindImported)) {
    return fixed ? EntryKind::Placed : EntryKind::Imported;
  }
  return fixed ? EntryKind::Fixed : EntryKind::New;
}

void CBaseIsoItemInfo::SetEntryKind(EntryKind kind) {
  // All three flags are written each time, so nothing of the previous kind remains.
  const bool placed = kind == EntryKind::Placed;
  SetFlags(ItemFlagsA::EntryKindFixed, placed || kind == EntryKind::Fixed);
  SetFlags(ItemFlagsA::EntryKindImported, placed || kind == EntryKind::Imported);
  SetFlags(ItemFlagsA::EntryKindLinked, kind == EntryKind::Linked);
}

CFileSystemItem* CBaseIsoItemInfo::GetNextChild(CFileSystemItem* child) {
  const CBaseIsoItemInfo* item = child ? child->GetIsoItemInfo() : nullptr;
  return item ? item->next_sibling_ : nullptr;
}

CBaseIsoItemInfo* CBaseIsoItemInfo::GetChildAt(size_t index) const {
  return GetChildIndex().GetAt(index);
}

ChildIndex& CBaseIsoItemInfo::GetChildIndex() const {
  // Built at the first lookup. Link, Unlink and renaming only update an index that exists, so a
  // directory that is never searched pays nothing for it.
  std::unique_ptr<ChildIndex>& index = EditRarities().child_index;
  if (!index) index = std::make_unique<ChildIndex>(*this);
  return *index;
}

// Puts the child behind `after`, or first if that is null. The child must not be linked anywhere,
// since its old links are overwritten, and `after` must be a child of this item.
void CBaseIsoItemInfo::Link(CBaseIsoItemInfo& child, CBaseIsoItemInfo* after) {
  Rarities& children = EditRarities();
  // The slot is read before it is overwritten. To put B between A and C, A's next link first
  // yields C, C gets B as its previous sibling, and only then does the slot point to B.
  CBaseIsoItemInfo*& link_to_child = after ? after->next_sibling_ : children.first_child;
  child.parent_ = this;
  child.previous_sibling_ = after;
  child.next_sibling_ = link_to_child;
  (child.next_sibling_ ? child.next_sibling_->previous_sibling_ : children.last_child) = &child;
  link_to_child = &child;
  ++children.child_count;
  // Comes last, because Add asks for the next sibling to tell an append from an insertion.
  if (ChildIndex* index = FoundChildIndex()) index->Add(child);
}

void CBaseIsoItemInfo::Unlink(CBaseIsoItemInfo& child) {
  // Comes first, because Remove still needs the child's link to its next sibling. The child is
  // only detached here, and whoever called must keep or delete it.
  if (ChildIndex* index = FoundChildIndex()) index->Remove(child);
  CBaseIsoItemInfo* const previous = std::exchange(child.previous_sibling_, nullptr);
  CBaseIsoItemInfo* const next = std::exchange(child.next_sibling_, nullptr);
  (previous ? previous->next_sibling_ : rarities_->first_child) = next;
  (next ? next->previous_sibling_ : rarities_->last_child) = previous;
  child.parent_ = nullptr;
  --rarities_->child_count;
}

// Leaves go first, so that no destructor recurses.
void CBaseIsoItemInfo::DeleteChildren() {
  // Walks down to a leaf, deletes it and continues at its parent. With children A, holding A1, and
  // B, the order is A1, A, B. The loop ends when it is back at this item and no child is left, so
  // this item is never taken for a leaf.
  for (CBaseIsoItemInfo* item = this; item != this || GetFirstChildItem();) {
    // Without an index, Unlink has none to update for each child that goes.
    item->DropChildIndex();
    if (CBaseIsoItemInfo* first = item->GetFirstChildItem()) {
      item = first;
    } else {
      // The walk moves up before the leaf is destroyed at the end of this block. Unlinking first
      // keeps the parent from pointing to a deleted child.
      const std::unique_ptr<CBaseIsoItemInfo> leaf(std::exchange(item, item->parent_));
      item->Unlink(*leaf);
    }
  }
}

}  // namespace vorx
