// Building a subtree from another item tree or from a file system on a disc.
#include <unordered_set>
#include <vector>

#include "compilation/items/iso_item.h"
#include "contracts/file_system/entry_children.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;

// A source is walked once, because each look at one of its children may cost a system call. Its
// files therefore wait until the directories have been linked.
class Importer {
 public:
  explicit Importer(IsoItemOwner& owner) : owner_(owner) {}

  // Links the copy and, for a directory, fills it.
  template <typename Source>
  bool Add(Item& parent, std::unique_ptr<Item> copy, Source& source) {
    Item* const item = owner_.InsertTreeItem(std::move(copy), &parent, nullptr);
    return item && (!item->IsDirectory() || AddChildren(*item, source));
  }

  bool AddChildren(Item& parent, CFileSystemItem& directory, bool alternate_tree = false) {
    if (!CheckDepth()) return false;
    ++depth_;
    Files files;
    for (CFileSystemItem* child = alternate_tree ? directory.GetFirstChildAlternate()
                                                 : directory.GetFirstChild();
         child; child = directory.GetNextChild(child)) {
      if (!AddOrKeep(parent, owner_.MakeItemCopy(*child), *child, files)) return false;
    }
    --depth_;
    return AddFiles(parent, files);
  }

  bool AddChildren(Item& parent, IVorxFileSystemEntry& directory) {
    if (!CheckDepth() || !CheckFirstVisit(parent, directory)) return false;
    ++depth_;
    Files files;
    EntryChildren children(directory);
    for (; children.Get(); children.Next()) {
      IVorxFileSystemEntry& child = *children.Get();
      if (!AddOrKeep(parent, owner_.MakeItemFromEntry(child), child, files)) return false;
    }
    if (children.GetResult() != FSResult::Ok) {
      AddVisibleError(u"A folder of the disc cannot be read: " + parent.GetFullPath());
      return false;
    }
    --depth_;
    return AddFiles(parent, files);
  }

 private:
  using Files = std::vector<std::unique_ptr<Item>>;

  template <typename Source>
  bool AddOrKeep(Item& parent, std::unique_ptr<Item> copy, Source& source, Files& files) {
    if (!copy) return false;
    if (copy->IsDirectory()) return Add(parent, std::move(copy), source);
    files.push_back(std::move(copy));
    return true;
  }

  bool AddFiles(Item& parent, Files& files) {
    for (std::unique_ptr<Item>& file : files) {
      if (!owner_.InsertTreeItem(std::move(file), &parent, nullptr)) return false;
    }
    return true;
  }

  bool CheckDepth() const {
    if (depth_ < Item::kMaxImportDepth) return true;
    AddTextError(u"Too many nested subdirectories ( >1000 )", u"..\\..\\common\\BaseIsoItemInfo",
                 2174);
    return false;
  }

  // A damaged disc may lead back to a directory, or to the same one over and over.
  bool CheckFirstVisit(const Item& item, IVorxFileSystemEntry& directory) {
    const uint64_t location = directory.GetLocation();  // 0: the driver does not know
    if (location == 0 || visited_.insert(location).second) return true;
    AddVisibleError(u"A folder of the disc is linked more than once: " + item.GetFullPath());
    return false;
  }

  IsoItemOwner& owner_;
  int depth_ = 0;
  std::unordered_set<uint64_t> visited_;
};

}  // namespace

bool CBaseIsoItemInfo::AddItemFrom(CFileSystemItem& source) {
  return owner_ && Importer(*owner_).Add(*this, owner_->MakeItemCopy(source), source);
}

bool CBaseIsoItemInfo::AddItemsFrom(CFileSystemItem& directory, bool alternate_tree) {
  if (directory.AsFile()) return true;
  return owner_ && Importer(*owner_).AddChildren(*this, directory, alternate_tree);
}

bool CBaseIsoItemInfo::AddEntryFromFileSystem(IVorxFileSystemEntry& entry) {
  return owner_ && Importer(*owner_).Add(*this, owner_->MakeItemFromEntry(entry), entry);
}

bool CBaseIsoItemInfo::AddEntriesFromFileSystemDirectory(IVorxFileSystemEntry& directory) {
  return owner_ && Importer(*owner_).AddChildren(*this, directory);
}

}  // namespace vorx
