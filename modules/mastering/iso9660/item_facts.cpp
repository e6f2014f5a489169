#include "modules/mastering/iso9660/item_facts.h"

#include <algorithm>

#include "contracts/compilation/file_item.h"
#include "contracts/file_system/rock_ridge_info.h"
#include "contracts/file_system/time_records.h"
#include "platform/unicode.h"

namespace vorx::iso9660 {
namespace {

using mastering::SourceNode;

// As the source's folders get them, so that the root, which has no source, looks like the rest.
constexpr uint32_t kFolderPermissions = 0777;
constexpr uint32_t kFilePermissions = 0444;

const IVorxFSExtPosix* PosixOf(const SourceNode& node) {
  return FindExtensionOf<IVorxFSExtPosix>(*node.item);
}

// The text components joined, in `joined` unless there is only one, as nearly always.
std::u16string_view NameIn(const IVorxFSExtPosix& posix, std::u16string& joined) {
  const PosixNameKind* kinds = nullptr;
  const char16_t* text = posix.GetNameComponents(&kinds);
  std::u16string_view name;
  for (; text && kinds && *kinds != PosixNameKind::End; ++kinds) {
    if (*kinds != PosixNameKind::Text) continue;
    const std::u16string_view component = text;
    if (name.empty()) {
      name = component;
    } else {
      if (name.data() != joined.data()) joined.assign(name);
      joined += component;
      name = joined;
    }
    text += component.size() + 1;
  }
  return name;
}

void LinkTargetInto(std::string& target, const IVorxFSExtPosix& posix) {
  using Type = VorxPosixRecord::Type;
  for (const auto* part = posix.GetExtraRecords(); part && part->type != Type::End; ++part) {
    if (!target.empty()) target += '/';
    if (part->type == Type::Text) {
      target.append(static_cast<const char*>(part->data), part->data ? part->size : 0);
    } else {
      target += part->type == Type::Current ? "." : part->type == Type::Parent ? ".." : "/";
    }
  }
}

// `posix` is the item's attributes, if any.
void NameInto(std::string& name, const SourceNode& node, const IVorxFSExtPosix* posix) {
  // An imported item keeps the attributes of its old session even when it is renamed.
  const bool is_imported = node.item->FindExtension(IVorxFSExtCDFS::kType) != nullptr;
  std::u16string joined;
  const std::u16string_view own =
      posix && !is_imported ? NameIn(*posix, joined) : std::u16string_view();
  name = ToNameBytes(own.empty() ? node.item->GetName() : own);
  std::ranges::replace_if(
      name, [](char c) { return c == '/' || c == '\0'; }, '_');
  if (name.empty() || name == "." || name == "..") name.insert(0, 1, '_');
}

// The type that a caller states must not contradict the record: readers differ in which they trust.
uint32_t ModeOf(const SourceNode& node, uint32_t mode) {
  const uint32_t type = mode & kFileTypeMask;
  const uint32_t permissions = mode & ~kFileTypeMask;
  if (node.is_folder()) return kDirectoryType | permissions;
  return type == 0 || type == kDirectoryType || node.size > 0 ? kRegularFileType | permissions
                                                              : mode;
}

void TakeTimes(const IVorxFSExtPosix& posix, RockRidge& values) {
  // The interface gives local calendar fields, and turning those back is slow. Ours need no detour.
  const auto* own = dynamic_cast<const CEditableRockRidgeInfo*>(&posix);
  for (int32_t i = 0; i < kPosixTimeCount; ++i) {
    if (!(posix.GetTimeFlags() >> i & 1)) continue;
    if (own) {
      values.times[i] = own->time(i);
    } else if (VORX_CALENDAR_TIME fields; posix.GetTime(PosixTime{i}, &fields)) {
      values.times[i] = FromCalendarTime(fields);
    }
  }
}

}  // namespace

std::string GetRecordedName(const SourceNode& node, HierarchyKind hierarchy) {
  const auto kind = hierarchy == HierarchyKind::Primary ? FileSystemNameKind::Iso9660
                                                        : FileSystemNameKind::Joliet;
  const CFileSystemNameBuffer* buffer = node.item->GetFileSystemName(kind);
  std::string name(buffer ? buffer->Bytes() : "");
  node.item->ReleaseFileSystemName(kind);
  return name;
}

std::string GetRockRidgeName(const SourceNode& node) {
  std::string name;
  NameInto(name, node, PosixOf(node));
  return name;
}

RockRidge GetRockRidgeValues(const SourceNode& node) {
  RockRidge values;
  FillRockRidgeValues(node, false, values);
  return values;
}

void FillRockRidgeValues(const SourceNode& node, bool with_name, RockRidge& values) {
  std::string name = std::move(values.name);
  std::string link_target = std::move(values.link_target);
  name.clear();
  link_target.clear();
  values = {};
  const IVorxFSExtPosix* posix = PosixOf(node);
  if (posix) {
    const uint32_t mode = ModeOf(node, posix->GetMode());
    values.attributes = {mode, 1, posix->GetPosixValue1(), posix->GetPosixValue2()};
    if ((mode & kFileTypeMask) == kSymbolicLinkType) LinkTargetInto(link_target, *posix);
    if (uint32_t device; posix->GetDeviceNumber(&device)) values.device = device;
    TakeTimes(*posix, values);
  } else {
    values.attributes = {ModeOf(node, node.is_folder() ? kFolderPermissions : kFilePermissions)};
    values.times[RockRidge::kModified] = node.item->GetModificationTimeForWriting();
    values.times[RockRidge::kAccessed] = node.item->GetAccessTimeForWriting();
    values.times[RockRidge::kChanged] = values.times[RockRidge::kModified];
  }
  if (with_name) NameInto(name, node, posix);
  values.name = std::move(name);
  values.link_target = std::move(link_target);
}

CPortableTime GetRecordedTime(const SourceNode& node) { return node.item->GetRecordTime(); }

std::string GetXaField(const SourceNode& node) {
  if (node.is_folder()) return MakeXaField(XaKind::Directory, 0);
  // A file that a later track of the session holds lies in a Video CD's Mode 2 Form 2 track.
  const bool in_form2_track = node.file->GetEntryKind() == EntryKind::Placed;
  return MakeXaField(in_form2_track ? XaKind::Form2 : XaKind::Form1, node.file->GetByteValue());
}

// The record's time and flags, and the attributes and name that its Rock Ridge entries hold.
void BringToCache(const SourceNode& node) {
  node.IsHidden();
  node.item->GetRecordTime();
  if (const IVorxFSExtPosix* posix = PosixOf(node)) {
    const PosixNameKind* kinds = nullptr;
    posix->GetNameComponents(&kinds);
  }
}

}  // namespace vorx::iso9660
