#include "compilation/items/iso_item_owner.h"

#include "compilation/items/iso_items_tree.h"

namespace vorx {

std::unique_ptr<CBaseIsoItemInfo> IsoItemOwner::MakeItemFromFile(CPortableFile* file) {
  return file ? std::make_unique<CBaseIsoItemInfo>(this, *file)
              : std::make_unique<CBaseIsoItemInfo>(this);
}

std::unique_ptr<CBaseIsoItemInfo> IsoItemOwner::MakeItemCopy(CFileSystemItem& source) {
  return std::make_unique<CBaseIsoItemInfo>(this, source);
}

std::unique_ptr<CBaseIsoItemInfo> IsoItemOwner::MakeItemFromEntry(IVorxFileSystemEntry& entry) {
  return std::make_unique<CBaseIsoItemInfo>(this, entry);
}

CBaseIsoItemInfo* IsoItemOwner::RemoveItem(CBaseIsoItemInfo& item) {
  CBaseIsoItemInfo* const next = item.GetNextSibling();
  CIsoItemsTree::DetachItem(item);
  return next;
}

CBaseIsoItemInfo* IsoItemOwner::InsertTreeItem(std::unique_ptr<CBaseIsoItemInfo> item,
                                               CBaseIsoItemInfo* parent, CBaseIsoItemInfo* after) {
  CIsoItemsTree* const tree = GetFirstTree();
  return tree ? tree->InsertItem(std::move(item), parent, after) : nullptr;
}

}  // namespace vorx
