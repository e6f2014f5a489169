#include "compilation/tracks/entry_bridge.h"

#include "compilation/names/name_buffers.h"
#include "compilation/tracks/record_entries.h"
#include "contracts/file_system/time_records.h"
#include "support/text/text.h"

namespace vorx {

CIsoEntryBridge::CIsoEntryBridge(CVorxIsoEntry& entry, TrackAbilities abilities)
    : entry_(entry), abilities_(abilities), size_(entry.GetSize()) {
  if (abilities.layout() != TrackLayout::Of5039) {
    name_ = TextOrEmpty(entry.GetWideName());
    extensions_ = entry.GetImportInfo();
  }
  if (name_.empty()) name_ = TextOrEmpty(entry.GetName());
  if (abilities.HasItemValues()) entry.GetItemValues(&file_order_, &list_order_);
}

const CFileSystemNameBuffer* CIsoEntryBridge::GetFileSystemName(FileSystemNameKind kind) {
  switch (kind) {
    case FileSystemNameKind::Iso9660:
      return (name_buffers_[0] = std::make_unique<CIsoFileSystemNameBuffer>(name_)).get();
    case FileSystemNameKind::Joliet:
      return (name_buffers_[1] = std::make_unique<CJolietFileSystemNameBuffer>(name_)).get();
  }
  return nullptr;
}

CFileSystemItem* CIsoEntryBridge::GetFirstChild() { return StartWalk(entry_.CreateIterator()); }

CFileSystemItem* CIsoEntryBridge::GetFirstChildAlternate() {
  if (abilities_.layout() == TrackLayout::Of5039) return nullptr;
  return StartWalk(entry_.CreateSecondIterator());
}

CFileSystemItem* CIsoEntryBridge::GetNextChild(CFileSystemItem*) {
  if (!child_) return nullptr;
  child_.reset();
  iterator_->Next();
  return BridgeCurrentChild();
}

CFileSystemItem* CIsoEntryBridge::StartWalk(CVorxIsoIterator* iterator) {
  child_.reset();
  iterator_.reset(iterator);
  return iterator_ ? BridgeCurrentChild() : nullptr;
}

CFileSystemItem* CIsoEntryBridge::BridgeCurrentChild() {
  if (CVorxIsoEntry* const current = iterator_->GetCurrent()) {
    child_ = std::make_unique<CIsoEntryBridge>(*current, abilities_);
  }
  return child_.get();
}

CPortableTime CIsoEntryBridge::GetRecordTime() {
  // Older entries end before QueryByName().
  if (abilities_.layout() == TrackLayout::Current) {
    if (void* const own = entry_.QueryByName(RecordEntryTime::kClassName)) {
      return static_cast<RecordEntryTime*>(own)->GetTime();
    }
  }
  VORX_CALENDAR_TIME time{};
  return entry_.GetEntryTime(&time) ? FromCalendarTime(time) : CPortableTime::Now();
}

const IVorxFSExtMAC* CIsoEntryBridge::FindMacExtension() const {
  return extensions_ ? FindExtensionOf<IVorxFSExtMAC>(*extensions_) : nullptr;
}

uint32_t CIsoEntryBridge::GetFsValueA() const {
  const IVorxFSExtMAC* const mac = FindMacExtension();
  return mac ? mac->GetFileType() : 0;
}

uint32_t CIsoEntryBridge::GetFsValueB() const {
  const IVorxFSExtMAC* const mac = FindMacExtension();
  return mac ? mac->GetCreator() : 0;
}

int32_t CIsoEntryBridge::GetExtensionCount() {
  return extensions_ ? extensions_->GetExtensionCount() : 0;
}

IVorxFileSystemExtension* CIsoEntryBridge::GetExtension(int32_t index) {
  return extensions_ ? extensions_->GetExtension(index) : nullptr;
}

IVorxFileSystemExtension* CIsoEntryBridge::FindExtension(VorxFSExtensionsType type) {
  return extensions_ ? extensions_->FindExtension(type) : nullptr;
}

EntryKind CIsoEntryBridge::GetEntryKind() const {
  return entry_.IsImported() ? EntryKind::Imported : EntryKind::New;
}

}  // namespace vorx
