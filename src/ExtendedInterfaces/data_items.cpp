/*
 * Each function reads or changes one item of a data compilation and answers for a null object
 * before any method of the item is called. The time getters share SecondsOf. The two copying
 * functions share CopyOf and differ in who owns the result, the tree or the caller. The name
 * functions go through the compilation's name_mode setting, which they swap for the wanted kind
 * and put back afterwards. A refresh turns an item kept from an earlier session into one whose
 * data come from its source file.
 */
#include "ExtendedInterfaces/data_items.h"

#include <utility>

#include "foundation/files/portable_file.h"

namespace vorx {
namespace {

constexpr int32_t kLastPriority = 2;
enum class SessionKind : int32_t { New = 0, Kept = 1, Imported = 2, Rewritten = 3 };

// The getters are not const members, so the const of the item is cast away for the call. A null
// item gives 0, which reads the same as a time of exactly 1970.
int64_t SecondsOf(const CBaseIsoItemInfo* item, CPortableTime (CBaseIsoItemInfo::*time)()) {
  return item ? (const_cast<CBaseIsoItemInfo*>(item)->*time)().GetTime64() : 0;
}

CPortableTime FromHalves(uint32_t low, uint32_t high) {
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. Halves
  // of low 5 and high 1 give 4294967301.
  return CPortableTime(static_cast<int64_t>((uint64_t{high} << 32) | low));
}

// The items of no tree, which DataItemCreateCopy hands out, are those without a parent that are
// not the root of their compilation.
bool IsInTree(const CBaseIsoItemInfo& item) {
  if (item.GetParent()) return true;
  const IsoItemOwner* owner = item.GetOwner();
  return owner && owner->GetFirstTree() && owner->GetFirstTree()->GetRoot() == &item;
}

std::unique_ptr<CBaseIsoItemInfo> CopyOf(CVorxDataCompilation& data,
                                         const CBaseIsoItemInfo& source) {
  auto copy = std::make_unique<CBaseIsoItemInfo>(&data);
  copy->CopyPropertiesFrom(source);
  return copy;
}

}  // namespace

int32_t DataItemFree(CBaseIsoItemInfo* item) {
  // A tree owns its items, so deleting one of them here would leave the tree with a dangling
  // pointer.
  if (!item || IsInTree(*item)) return 0;
  delete item;
  return 1;
}

const char16_t* DataItemGetSourcePath(CBaseIsoItemInfo* item) {
  if (!item) return nullptr;
  static constexpr char16_t kNone[] = u"";
  const std::u16string_view path = item->GetSourcePath();
  // An empty view may carry a null data pointer, so a static empty string is handed out in its
  // place.
  return path.empty() ? kNone : path.data();
}

int64_t DataItemGetModificationTime(const CBaseIsoItemInfo* item) {
  return SecondsOf(item, &CBaseIsoItemInfo::GetModificationTime);
}
int64_t DataItemGetAccessTime(const CBaseIsoItemInfo* item) {
  return SecondsOf(item, &CBaseIsoItemInfo::GetAccessTime);
}
int64_t DataItemGetCreationTime(const CBaseIsoItemInfo* item) {
  return SecondsOf(item, &CBaseIsoItemInfo::GetCreationTime);
}
int64_t DataItemGetAddedTime(const CBaseIsoItemInfo* item) {
  return SecondsOf(item, &CBaseIsoItemInfo::GetAddedTime);
}
int32_t DataItemSetAddedTime(CBaseIsoItemInfo* item, uint32_t low, uint32_t high) {
  if (!item) return 0;
  item->SetAddedTime(FromHalves(low, high));
  return 1;
}

uint32_t DataItemGetProtectionFlags(const CBaseIsoItemInfo* item) {
  return item ? item->GetAnnotations().word_a & kItemProtectionFlags : 0;
}
int32_t DataItemSetProtectionFlags(CBaseIsoItemInfo* item, uint32_t flags) {
  if (!item) return 0;
  // Bits outside the mask are dropped: 0x101 adds 0x100 only. Without a bit to add, the
  // annotations are not opened for editing at all.
  if (flags & kItemProtectionFlags) item->EditAnnotations().word_a |= flags & kItemProtectionFlags;
  return 1;
}
bool IsProtected(const CBaseIsoItemInfo& item) { return DataItemGetProtectionFlags(&item) != 0; }

int32_t DataItemGetPriority(const CBaseIsoItemInfo* item) {
  const int32_t priority = item ? item->GetFileOrderValue() : 0;
  return priority >= 0 && priority <= kLastPriority ? priority : 0;
}
int32_t DataItemSetPriority(CBaseIsoItemInfo* item, int32_t priority) {
  if (!item) return 0;
  // A value out of range is not moved to the nearest limit: 3 and -1 both become 0.
  item->SetFileOrderValue(priority >= 0 && priority <= kLastPriority ? priority : 0);
  return 1;
}

int32_t DataItemGetSessionKind(const CBaseIsoItemInfo* item) {
  if (!item) return 0;
  // Read from the disc, it stays there.
  if (item->GetEntryKind() == EntryKind::Imported) return ToNumber(SessionKind::Imported);
  return static_cast<int32_t>(item->GetMsType());
}
int32_t DataItemSetSessionKind(CBaseIsoItemInfo* item, int32_t kind) {
  if (!item) return 0;
  const bool known = kind >= ToNumber(SessionKind::New) && kind <= ToNumber(SessionKind::Rewritten);
  // An item whose entry kind is Imported still reads as 2 after this, because the getter looks at
  // the entry kind first.
  item->SetMsType(MultisessionState{static_cast<uint8_t>(known ? kind : 0)});
  return 1;
}

int32_t DataItemRefreshFromSource(CBaseIsoItemInfo* item) {
  if (!item || item->HasNoSourcePath()) return 0;
  FileInfoRecord info;
  // The record is fetched before the item is touched, so a source that cannot be read leaves the
  // item as it was.
  if (!CPortableFile(item->GetSourcePath(), OpenMode::Read).GetFileInfo(&info)) return 0;
  item->SetCreationTime(info.creation_time);
  item->SetModificationTime(info.last_write_time);
  item->SetAddedTime(CPortableTime::Now());
  if (!info.IsDirectory()) item->SetSize(info.size);
  item->SetAttributes(info.attributes);
  // Its data are read from the source again, not taken from the earlier session.
  item->SetFlags(ItemFlagsA::EntryKindImported, false);
  // The start block has to be tested before it is cleared below. A block of 5000 makes the item
  // Rewritten; a block of 0 leaves its state alone.
  if (item->GetStartBlock() != 0) item->SetMsType(MultisessionState::Rewritten);
  item->SetStartBlock(0);
  return 1;
}

CBaseIsoItemInfo* DataCompAddCopyOfItem(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                        CBaseIsoItemInfo* source) {
  if (!data || !source) return nullptr;
  CBaseIsoItemInfo* under = parent ? parent : data->GetRootItem();
  if (!under->IsDirectory()) return nullptr;
  // The tree takes the copy over, so the caller must not free the returned item.
  return data->GetFirstTree()->InsertItem(CopyOf(*data, *source), under);
}

CBaseIsoItemInfo* DataItemCreateCopy(CVorxDataCompilation* data, CBaseIsoItemInfo* source) {
  if (!data || !source) return nullptr;
  return CopyOf(*data, *source).release();
}

const char16_t* DataItemGetNameInKind(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                                      int32_t name_kind) {
  if (!data || !item) return nullptr;
  const NameKind kind = data->ToEngineNameKind(name_kind);
  if (item != data->GetRootItem()) {
    // The item keeps its names with a terminator, so the view is a C string.
    const std::u16string_view name = item->GetOrMakeName(kind);
    return name.empty() ? u"" : name.data();
  }
  // The root takes its name from the compilation, which follows name_mode. The result is kept in
  // the compilation so that the pointer outlives this call; the next call for the root replaces
  // it.
  const NameKind before = std::exchange(data->settings().name_mode, kind);
  data->handed_out_label = data->GetItemName(*item);
  data->settings().name_mode = before;
  return data->handed_out_label.c_str();
}

const char16_t* DataItemGetValidName(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                                     int32_t name_kind) {
  if (!data || !item) return nullptr;
  // The names that an item holds are made valid, or given and made valid, by the engine.
  const NameKind kind = data->ToEngineNameKind(name_kind);
  // The held name is tested first because GetOrMakeName, which the call below uses, would make a
  // missing one.
  if (kind != NameKind::Own && item->GetHeldName(kind).empty()) return nullptr;
  return DataItemGetNameInKind(data, item, name_kind);
}

int32_t DataItemSetNameInKind(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                              const char16_t* name, int32_t name_kind) {
  if (!data || !item) return 0;
  const NameKind kind = data->ToEngineNameKind(name_kind);
  if (!name || kind == NameKind::Own) return 1;
  // The engine makes the valid form on a lone item of the same kind in a folder of its own.
  CIsoItemsTree scratch;
  scratch.SetRoot(std::make_unique<CBaseIsoItemInfo>(data));
  auto named = std::make_unique<CBaseIsoItemInfo>(data);
  named->SetName(name);
  // The attributes go along so that the name is made for the same sort of item, file or folder.
  named->SetAttributes(item->GetAttributes());
  CBaseIsoItemInfo* const valid = scratch.InsertItem(std::move(named), scratch.GetRoot());
  if (!valid) return 0;
  const NameKind before = std::exchange(data->settings().name_mode, kind);
  // The name belongs to the scratch tree, so it has to be handed over before that tree goes at the
  // end of the function.
  data->SetItemName(valid->GetOrMakeName(kind), *item);
  data->settings().name_mode = before;
  return 1;
}

}  // namespace vorx
