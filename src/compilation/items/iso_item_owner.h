#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "compilation/names/naming_rules.h"
#include "foundation/time/portable_time.h"

namespace vorx {

class CBaseIsoItemInfo;
class CFileSystemItem;
class CIsoItemsTree;
class CPortableFile;
class IVorxFileSystemEntry;
struct LayerBreakPlace;

// What items know of the data compilation they belong to. It outlives them.
class IsoItemOwner {
 public:
  virtual NamingRules GetNamingRules() const = 0;
  // The limit for the long name of an item with this own name.
  virtual uint32_t GetMaxLongNameLength(std::u16string_view own_name) const = 0;
  // The time that replaces every item's own on the disc; none when the items keep theirs.
  virtual std::optional<CPortableTime> GetTimeForWriting() const = 0;
  // Whether siblings are sorted as a DVD-Video player expects them: so with any UDF file system.
  virtual bool SortsInDvdVideoOrder() const = 0;
  virtual CIsoItemsTree* GetFirstTree() const = 0;

  // New items of this owner, not yet in a tree. An override may refuse one by answering null.
  virtual std::unique_ptr<CBaseIsoItemInfo> MakeItemFromFile(CPortableFile* file);
  virtual std::unique_ptr<CBaseIsoItemInfo> MakeItemCopy(CFileSystemItem& source);
  virtual std::unique_ptr<CBaseIsoItemInfo> MakeItemFromEntry(IVorxFileSystemEntry& entry);

  // Deletes an item of the first tree, other than the root, and answers its next sibling.
  virtual CBaseIsoItemInfo* RemoveItem(CBaseIsoItemInfo& item);
  // CIsoItemsTree::InsertItem() of the first tree; null without one.
  CBaseIsoItemInfo* InsertTreeItem(std::unique_ptr<CBaseIsoItemInfo> item, CBaseIsoItemInfo* parent,
                                   CBaseIsoItemInfo* after);

  // Places a layer break inside a title VOB of a DVD-Video folder; that layer lies above this one.
  using TitleVobBreakFinder = std::function<std::optional<LayerBreakPlace>(
      CBaseIsoItemInfo& vob, uint32_t lowest, uint32_t highest)>;
  void SetTitleVobBreakFinder(TitleVobBreakFinder finder) { title_vob_break_ = std::move(finder); }
  const TitleVobBreakFinder& GetTitleVobBreakFinder() const { return title_vob_break_; }

  // The directories that the content interfaces have added by path, under that path.
  using PathMap = std::unordered_map<std::u16string, CBaseIsoItemInfo*>;
  PathMap& GetContentPaths() { return content_paths_; }

 protected:
  ~IsoItemOwner() = default;

 private:
  PathMap content_paths_;
  TitleVobBreakFinder title_vob_break_;
};

}  // namespace vorx
