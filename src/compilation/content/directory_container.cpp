#include "compilation/content/directory_container.h"

#include "compilation/content/content_entries.h"
#include "compilation/content/interface_name.h"
#include "compilation/items/iso_items_tree.h"
#include "core/export_guard.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using Self = CCompilationDirectoryContainer;
using Item = CBaseIsoItemInfo;

constexpr std::u16string_view kRootPath = u"\\";

Self::FileEntry* FileViewOf(Item* item) {
  CFSCIsoListEntry* const entry = CFSCIsoListEntry::From(item);
  return entry && entry->AsFileEntry() ? &entry->GetView() : nullptr;
}

Self::Container* ContainerOf(Item* item) {
  CFSCIsoListEntry* const entry = CFSCIsoListEntry::From(item);
  CFSCDirIsoListEntry* const directory = entry ? entry->AsDirectoryEntry() : nullptr;
  return directory ? &directory->GetContainer() : nullptr;
}

std::u16string_view LeafName(std::u16string_view path) {
  return path.substr(path.rfind(u'\\') + 1);
}

Item* LookUp(IsoItemOwner& owner, std::u16string_view path) {
  if (path == kRootPath) return owner.GetFirstTree()->GetRoot();
  const auto found = owner.GetContentPaths().find(std::u16string(path));
  return found == owner.GetContentPaths().end() ? nullptr : found->second;
}

// The root stays.
bool Remove(Item* item) {
  if (!item || !item->GetParent()) return false;
  item->GetOwner()->RemoveItem(*item);
  return true;
}

}  // namespace

Self::CCompilationDirectoryContainer(Item* folder) : folder_(folder) {}

Self::~CCompilationDirectoryContainer() = default;

void Self::DeleteAdapter(const CDirectoryEntryAdapter* adapter) { adapters_.erase(adapter); }

void* Self::GetInterface(const char* name) {
  if (IsInterface(name, "IDirectory") || IsInterface(name, "IDirectory2")) return AsDirectory();
  if (IsInterface(name, kIsoItemInterface) || IsInterface(name, "CIsoList")) return folder_;
  if (IsInterface(name, "IDirectoryContainerSearch")) {
    return static_cast<IDirectoryContainerSearch*>(this);
  }
  if (IsInterface(name, "IDirectoryContainerTime")) {
    return static_cast<IDirectoryContainerTime*>(this);
  }
  if (IsInterface(name, "IDirectoryContainerFastAddAndRemove")) {
    return static_cast<IDirectoryContainerFastAddAndRemove*>(this);
  }
  return nullptr;
}

void* Self::GetInterfaceByNumber(int32_t number) {
  return number == 0 || number == 1 ? AsDirectory() : nullptr;
}

// Null unless there is a tree to work on.
IsoItemOwner* Self::GetOwner() const {
  IsoItemOwner* const owner = folder_ ? folder_->GetOwner() : nullptr;
  return owner && owner->GetFirstTree() ? owner : nullptr;
}

// A negative index stands for the first child.
Item* Self::GetChild(uint32_t index) const {
  if (!GetOwner()) return nullptr;
  return GuardExport(nullptr, [&] { return folder_->GetChildAt(index > INT32_MAX ? 0 : index); });
}

Item* Self::FindChild(const char16_t* name) const {
  if (!GetOwner()) return nullptr;
  return GuardExport(
      nullptr, [&] { return CIsoItemsTree::FindChild(TextOrEmpty(name), NameKind::Own, folder_); });
}

Item* Self::Find(const char16_t* name) const {
  if (!GetOwner()) return nullptr;
  if (Item* child = FindChild(name)) return child;
  return GuardExport(nullptr, [&] {
    return CIsoItemsTree::FindDescendant(TextOrEmpty(name), NameKind::Own, *folder_);
  });
}

uint64_t Self::GetEntryCount() { return GetOwner() ? folder_->CountChildren() : 0; }

Self::Entry* Self::GetEntry(uint32_t index) {
  CFSCIsoListEntry* const entry = CFSCIsoListEntry::From(GetChild(index));
  return entry ? &entry->GetView() : nullptr;
}

Self::FileEntry* Self::GetFileEntry(uint32_t index) { return FileViewOf(GetChild(index)); }

Self::FileEntry* Self::FindFileEntry(const char16_t* name) { return FileViewOf(Find(name)); }

Self::Container* Self::FindDirectory(const char16_t* name) { return ContainerOf(Find(name)); }

Self::Container* Self::SearchDirectory(const char16_t* name, int32_t mode, int32_t) {
  return ContainerOf(mode == kChildrenOnly ? FindChild(name) : Find(name));
}

Self::Entry* Self::FindEntry(const char16_t* name) {
  Item* const item = Find(name);
  if (!item) return nullptr;
  if (FileViewOf(item)) return &CFSCIsoListEntry::From(item)->GetView();
  return GuardExport(nullptr, [&]() -> Entry* {
    auto adapter = std::make_unique<CDirectoryEntryAdapter>(*item, *this);
    CDirectoryEntryAdapter* const key = adapter.get();
    adapters_.emplace(key, std::move(adapter));
    return key;
  });
}

bool Self::ContainsEntry(const char16_t* name) { return Find(name) != nullptr; }

bool Self::RemoveEntry(const char16_t* name) { return Remove(Find(name)); }

bool Self::CanAdd(const char16_t* name) const {
  return GetOwner() && folder_->IsDirectory() && !TextOrEmpty(name).empty() && !FindChild(name);
}

template <typename NewEntry>
NewEntry* Self::Append(Item* parent, std::unique_ptr<NewEntry> entry) {
  Item* const after = parent ? parent->GetLastChild() : nullptr;
  return static_cast<NewEntry*>(GetOwner()->InsertTreeItem(std::move(entry), parent, after));
}

Self::Container* Self::AddDirectory(const char16_t* name, int32_t value_b) {
  if (!CanAdd(name)) return nullptr;
  return GuardExport(nullptr, [&] {
    return ContainerOf(
        Append(folder_, std::make_unique<CFSCDirIsoListEntry>(GetOwner(), name, value_b)));
  });
}

Self::FileEntry* Self::AddExistingFile(const char16_t* name, const char16_t* source_path,
                                       int32_t value_a, int32_t value_b) {
  if (!CanAdd(name)) return nullptr;
  return GuardExport(nullptr, [&]() -> FileEntry* {
    const ContentFileInfo file{.name = name, .file_order = value_a, .list_order = value_b};
    auto entry =
        std::make_unique<CFSCExistingFileIsoListEntry>(GetOwner(), file, TextOrEmpty(source_path));
    if (entry->MeasureSize() != Entry::ENTRY_OK) return nullptr;
    return FileViewOf(Append(folder_, std::move(entry)));
  });
}

Self::FileEntry* Self::AddProducedFile(const char16_t* name, Producer* producer, uint64_t size,
                                       int32_t value_a, int32_t value_b) {
  if (!CanAdd(name)) return nullptr;
  return GuardExport(nullptr, [&] {
    const ContentFileInfo file{name, size, value_a, value_b};
    return FileViewOf(Append(
        folder_, std::make_unique<CFSCProducedFileIsoListEntry>(GetOwner(), file, producer)));
  });
}

bool Self::SetDirectoryTime(const char16_t* name, void (Item::*setter)(CPortableTime),
                            int64_t time) {
  Item* const item = Find(name);
  if (!ContainerOf(item)) return false;
  (item->*setter)(CPortableTime(time));
  return true;
}

bool Self::SetDirectoryCreationTime(const char16_t* name, int64_t time) {
  return SetDirectoryTime(name, &Item::SetCreationTime, time);
}

bool Self::SetDirectoryAccessTime(const char16_t* name, int64_t time) {
  return SetDirectoryTime(name, &Item::SetAccessTime, time);
}

bool Self::SetDirectoryModificationTime(const char16_t* name, int64_t time) {
  return SetDirectoryTime(name, &Item::SetModificationTime, time);
}

// Where a file of that path belongs: in the root, or in a directory that was added by path.
Item* Self::FindParentOfPath(std::u16string_view path) const {
  const size_t separator = path.rfind(u'\\');
  return LookUp(*GetOwner(), separator == path.npos ? kRootPath : path.substr(0, separator));
}

Self::Container* Self::AddDirectoryPath(const char16_t* path, int32_t value_b) {
  const std::u16string_view name = LeafName(TextOrEmpty(path));
  if (!GetOwner() || name.empty()) return nullptr;
  return GuardExport(nullptr, [&]() -> Container* {
    if (LookUp(*GetOwner(), path)) return nullptr;
    Item* parent = name == path ? nullptr : FindParentOfPath(path);
    if (!parent && folder_->IsDirectory()) parent = folder_;

    auto entry = std::make_unique<CFSCDirIsoListEntry>(GetOwner(), name, value_b);
    entry->RegisterPath(path);
    return ContainerOf(Append(parent, std::move(entry)));
  });
}

Self::FileEntry* Self::AddFilePath(const char16_t* path, Producer* producer, uint64_t size,
                                   int32_t value_a, int32_t value_b) {
  if (!GetOwner() || !producer || TextOrEmpty(path).empty()) return nullptr;
  return GuardExport(nullptr, [&] {
    const ContentFileInfo file{LeafName(path), size, value_a, value_b};
    Item* const parent = file.name.empty() ? nullptr : FindParentOfPath(path);
    return FileViewOf(
        Append(parent, std::make_unique<CFSCProducedFileIsoListEntry>(GetOwner(), file, producer)));
  });
}

// The directory may be this container's own, so nothing of it is touched after the removal.
bool Self::RemovePath(const char16_t* path) {
  if (!GetOwner() || TextOrEmpty(path).empty()) return false;
  return GuardExport(false, [&] {
    Item* item = LookUp(*GetOwner(), path);
    if (!item)
      item = CIsoItemsTree::FindChild(LeafName(path), NameKind::Own, FindParentOfPath(path));
    return Remove(item);
  });
}

}  // namespace vorx
