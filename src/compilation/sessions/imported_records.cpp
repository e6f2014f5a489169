#include "compilation/sessions/imported_records.h"

#include <new>
#include <utility>

#include "compilation/items/iso_item.h"
#include "compilation/tracks/import_info.h"
#include "contracts/file_system/entry_children.h"
#include "contracts/file_system/time_records.h"
#include "core/tracked_memory.h"
#include "platform/code_page.h"
#include "support/text/text.h"

namespace vorx {
namespace {

void SetNames(ISO_ITEM_RECORD& item, std::u16string_view name) {
  // A name that is similar to another in the code page might lead elsewhere as a path.
  const std::string narrow = ConvertToNarrowExactly(name);
  narrow.copy(item.name, sizeof item.name - 1);
  item.longName = VorxMemDupA(narrow, u"SET_LOS_NAME");
  item.nameWide = VorxMemDupW(name, u"CopyFSTreeToVorxIsoItemTree");
  if (item.longName == nullptr || item.nameWide == nullptr) throw std::bad_alloc();
}

// Without its children.
IsoItemTree MakeRecord(IVorxFileSystemEntry& entry) {
  IsoItemTree item(CreateIsoItem());
  if (!item) throw std::bad_alloc();
  item->isImported = true;
  SetNames(*item, TextOrEmpty(entry.GetName()));
  item->timeStamp = ToCalendarTime(GetEntryTime(entry));
  if (entry.GetExtensionCount() > 0) item->importInfo = ImportInfo::CopyOf(entry).release();
  item->isDirectory = entry.IsDirectory() != 0;
  if (!item->isDirectory) {
    item->importedStartBlock = static_cast<uint32_t>(entry.GetLocation());
    item->importedSize = entry.GetSize();
  }
  return item;
}

FSResult CopyChildren(IVorxFileSystemEntry& folder, ISO_ITEM_RECORD** link, int depth) {
  if (depth > CBaseIsoItemInfo::kMaxImportDepth) return FSResult::ReadFailed;
  EntryChildren children(folder);
  for (; children.Get(); children.Next()) {
    ISO_ITEM_RECORD* const item = *link = MakeRecord(*children.Get()).release();
    link = &item->nextSibling;
    if (!item->isDirectory) continue;
    const FSResult result = CopyChildren(*children.Get(), &item->firstChild, depth + 1);
    if (result != FSResult::Ok) return result;
  }
  return children.GetResult();
}

}  // namespace

FSResult CopyFSTreeToVorxIsoItemTree(IVorxFileSystemEntry& folder, IsoItemTree& items) {
  const IsoItemTree root(CreateIsoItem());  // holds the records, should the walk throw
  if (!root) throw std::bad_alloc();
  root->isDirectory = true;
  const FSResult result = CopyChildren(folder, &root->firstChild, 0);
  items.reset(std::exchange(root->firstChild, nullptr));
  return result;
}

}  // namespace vorx
