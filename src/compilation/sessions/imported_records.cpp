#include "compilation/sessions/imported_records.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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

using NamePath = std::vector<std::u16string>;  // from the top folder down

// The files of a tree by the first block of their data. Files that share it with another, or that
// have none, are left out: their place tells nothing.
class NamesByPlace {
 public:
  explicit NamesByPlace(IVorxFileSystemEntry& root) {
    NamePath path;
    Collect(root, path);
  }

  const NamePath* Find(uint64_t location) const {
    if (shared_.contains(location)) return nullptr;
    const auto found = paths_.find(location);
    return found == paths_.end() ? nullptr : &found->second;
  }

 private:
  void Collect(IVorxFileSystemEntry& folder, NamePath& path) {
    if (path.size() > CBaseIsoItemInfo::kMaxImportDepth) return;
    EntryChildren children(folder);
    for (; children.Get(); children.Next()) {
      IVorxFileSystemEntry& child = *children.Get();
      path.emplace_back(TextOrEmpty(child.GetName()));
      if (child.IsDirectory()) {
        Collect(child, path);
      } else if (child.GetSize() > 0 && !paths_.try_emplace(child.GetLocation(), path).second) {
        shared_.insert(child.GetLocation());
      }
      path.pop_back();
    }
  }

  std::unordered_map<uint64_t, NamePath> paths_;
  std::unordered_set<uint64_t> shared_;
};

std::u16string_view NameOf(const ISO_ITEM_RECORD& item) { return TextOrEmpty(item.nameWide); }

void Rename(ISO_ITEM_RECORD& item, std::u16string_view name) {
  VorxFreeMem(const_cast<char*>(std::exchange(item.longName, nullptr)));
  VorxFreeMem(const_cast<char16_t*>(std::exchange(item.nameWide, nullptr)));
  std::memset(item.name, 0, sizeof item.name);
  SetNames(item, name);
}

// What each item is to be called; none where two files disagree.
class Renaming {
 public:
  explicit Renaming(const NamesByPlace& names) : names_(names) {}

  void Propose(ISO_ITEM_RECORD* first) {
    for (ISO_ITEM_RECORD* item = first; item != nullptr; item = item->nextSibling) {
      if (item->isDirectory) {
        above_.push_back(item);
        Propose(item->firstChild);
        above_.pop_back();
      } else if (const NamePath* path =
                     item->importedSize > 0 ? names_.Find(item->importedStartBlock) : nullptr;
                 path != nullptr && path->size() == above_.size() + 1) {
        for (size_t i = 0; i < above_.size(); ++i) Propose(*above_[i], (*path)[i]);
        Propose(*item, path->back());
      }
    }
  }

  void Apply(ISO_ITEM_RECORD* first) {
    std::unordered_set<std::u16string_view> taken;
    bool unique = true;
    for (ISO_ITEM_RECORD* item = first; item != nullptr && unique; item = item->nextSibling) {
      unique = taken.insert(NewNameOf(*item)).second;
    }
    for (ISO_ITEM_RECORD* item = first; item != nullptr; item = item->nextSibling) {
      if (unique && NewNameOf(*item) != NameOf(*item))
        Rename(*item, std::u16string(NewNameOf(*item)));
      if (item->isDirectory) Apply(item->firstChild);
    }
  }

 private:
  void Propose(ISO_ITEM_RECORD& item, const std::u16string& name) {
    const auto [found, added] = proposals_.try_emplace(&item, name);
    if (!added && found->second != name) found->second.reset();
  }

  std::u16string_view NewNameOf(const ISO_ITEM_RECORD& item) const {
    const auto found = proposals_.find(&item);
    return found != proposals_.end() && found->second ? *found->second : NameOf(item);
  }

  const NamesByPlace& names_;
  std::vector<ISO_ITEM_RECORD*> above_;
  std::unordered_map<const ISO_ITEM_RECORD*, std::optional<std::u16string>> proposals_;
};

}  // namespace

void TakeNamesOfSamePlaces(IVorxFileSystemEntry& names, ISO_ITEM_RECORD* items) {
  const NamesByPlace places(names);
  Renaming renaming(places);
  renaming.Propose(items);
  renaming.Apply(items);
}

FSResult CopyFSTreeToVorxIsoItemTree(IVorxFileSystemEntry& folder, IsoItemTree& items) {
  const IsoItemTree root(CreateIsoItem());  // holds the records, should the walk throw
  if (!root) throw std::bad_alloc();
  root->isDirectory = true;
  const FSResult result = CopyChildren(folder, &root->firstChild, 0);
  items.reset(std::exchange(root->firstChild, nullptr));
  return result;
}

}  // namespace vorx
