#include "compilation/content/entry_view.h"

#include "compilation/content/content_entries.h"
#include "compilation/content/interface_name.h"
#include "core/export_guard.h"

namespace vorx {

using FileSystemContent::IDirectoryEntry;

void* ContentEntryView::GetInterface(const char* name) {
  if (IsInterface(name, kIsoItemInterface)) return static_cast<CBaseIsoItemInfo*>(&entry_);
  if (IsInterface(name, "IDirectoryEntryContainerTime")) {
    return static_cast<IDirectoryEntryContainerTime*>(this);
  }
  return nullptr;
}

void* ContentEntryView::GetInterfaceByNumber(int32_t number) {
  if (number == IDirectoryEntry::kProducerInterface) return GetProducer();
  if (number == IDirectoryEntry::kContainerInterface) {
    return static_cast<IDirectoryEntryContainer2*>(this);
  }
  return nullptr;
}

const char16_t* ContentEntryView::GetName() { return entry_.GetOwnName().data(); }

FileSystemContent::IDirectory* ContentEntryView::GetDirectory() {
  CFSCDirIsoListEntry* const directory = entry_.AsDirectoryEntry();
  return directory ? directory->GetContainer().AsDirectory() : nullptr;
}

IDirectoryEntry::ENTRY_ERROR ContentEntryView::CreateFileContent(
    FileSystemContent::IFileContent** content) {
  CFSCFileIsoListEntry* const file = entry_.AsFileEntry();
  if (!file) return IDirectoryEntry::ENTRY_IS_DIRECTORY;
  return GuardExport(IDirectoryEntry::ENTRY_FAILED,
                     [&] { return file->CreateFileContent(content); });
}

// An item's texts are whole strings, so the view is terminated.
const char16_t* ContentEntryView::GetSourcePath() {
  return entry_.HasNoSourcePath() ? nullptr : entry_.GetSourcePath().data();
}

uint64_t ContentEntryView::GetSize() { return entry_.AsFileEntry() ? entry_.GetSize() : 0; }

int32_t ContentEntryView::GetValueA() { return entry_.GetFileOrderValue(); }

int32_t ContentEntryView::GetValueB() { return entry_.GetListOrderValue(); }

uint32_t ContentEntryView::GetItemValue() { return entry_.GetAnnotations().item_value; }

uint32_t ContentEntryView::GetStartBlock() {
  return entry_.AsFileEntry() ? entry_.GetStartBlock() : 0;
}

void ContentEntryView::SetSize(uint64_t size) {
  if (entry_.AsFileEntry()) entry_.SetSize(size);
}

void ContentEntryView::SetValueA(int32_t value) {
  if (entry_.AsFileEntry()) entry_.SetFileOrderValue(value);
}

void ContentEntryView::SetValueB(int32_t value) { entry_.SetListOrderValue(value); }

void ContentEntryView::SetStartBlock(uint32_t block) {
  if (entry_.AsFileEntry()) entry_.SetStartBlock(block);
}

void ContentEntryView::SetFixedStartBlock(uint32_t block) {
  if (CFSCFileIsoListEntry* file = entry_.AsFileEntry()) file->SetFixedStartBlock(block);
}

void ContentEntryView::SetByteValue(uint8_t value) {
  if (entry_.AsFileEntry()) entry_.SetByteValue(value);
}

void ContentEntryView::SetItemValue(uint32_t value) {
  if (entry_.AsFileEntry()) GuardExport([&] { entry_.EditAnnotations().item_value = value; });
}

void ContentEntryView::SetFileFlags(bool on, uint32_t mask) {
  if (!entry_.AsFileEntry()) return;
  if (mask & kAssociated) entry_.SetFlags(ItemFlagsA::Associated, on);
  if (mask & kPrepareRecorder) entry_.SetFlags(ItemFlagsB::NeedsRecorderPreparation, on);

  if (!on) {
    if (mask & (kFixed | kImported)) entry_.SetEntryKind(EntryKind::New);
  } else if (mask & kFixed) {
    entry_.SetEntryKind(EntryKind::Fixed);
  } else if (mask & kImported) {
    entry_.SetEntryKind(EntryKind::Imported);
  } else if (mask & kLinked) {
    entry_.SetEntryKind(EntryKind::Linked);
  } else if (mask & kInLaterTrack) {
    entry_.SetEntryKind(EntryKind::Placed);
  }
}

FileSystemContent::IFileProducer* ContentEntryView::GetProducer() {
  CFSCFileIsoListEntry* const file = entry_.AsFileEntry();
  return file ? file->GetProducer() : nullptr;
}

IDirectoryEntry::ENTRY_ERROR ContentEntryView::MeasureSize() {
  CFSCFileIsoListEntry* const file = entry_.AsFileEntry();
  if (!file) return IDirectoryEntry::ENTRY_IS_DIRECTORY;
  return GuardExport(IDirectoryEntry::ENTRY_FAILED, [&] { return file->MeasureSize(); });
}

IDirectoryEntry::ENTRY_ERROR ContentEntryView::SetFileValueA(uint64_t value) {
  CFSCFileIsoListEntry* const file = entry_.AsFileEntry();
  if (!file) return IDirectoryEntry::ENTRY_NOT_FOR_DIRECTORY;
  file->SetFileValueA(value);
  return IDirectoryEntry::ENTRY_OK;
}

void ContentEntryView::SetCreationTime(int64_t time) {
  entry_.SetCreationTime(CPortableTime(time));
}

void ContentEntryView::SetAccessTime(int64_t time) { entry_.SetAccessTime(CPortableTime(time)); }

void ContentEntryView::SetModificationTime(int64_t time) {
  entry_.SetModificationTime(CPortableTime(time));
}

void* CDirectoryEntryAdapter::GetInterface(const char* name) {
  return IsInterface(name, kIsoItemInterface) ? &item_ : nullptr;
}

void* CDirectoryEntryAdapter::Destroy(uint32_t) {
  Release();
  return nullptr;
}

const char16_t* CDirectoryEntryAdapter::GetSourcePath() {
  return GuardExport(nullptr, [&]() -> const char16_t* {
    source_path_ = item_.GetContentPath();
    return source_path_.empty() ? nullptr : source_path_.c_str();
  });
}

}  // namespace vorx
