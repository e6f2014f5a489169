/*
 * Sorts the children of a VIDEO_TS folder into the video manager's files and numbered title sets,
 * looking each one up by its expected name. The constructor does all the lookups at once, and the
 * other methods work on the item pointers it stored. Opening a title set joins its title VOBs into
 * one file that keeps the parts alive.
 */
#include "dvdvideo/files/video_ts_file_set.h"

#include <algorithm>

#include "compilation/items/iso_items_tree.h"
#include "dvdvideo/files/video_ts_names.h"
#include "foundation/files/composed_file.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

// A composed file that owns what it reads.
class TitleVobsFile final : public ComposedPFile {
 public:
  bool Append(std::unique_ptr<PFile> part) {
    if (!part || part->GetError() != kFileOk) return false;
    const int64_t length = part->GetLength();
    // A part of length 0 is kept but not joined. AppendFile() gets a bare pointer, so the part
    // must then go into parts_, which owns it while the joined file lives.
    if (length < 0 || (length > 0 && AppendFile(part.get(), length) != kFileOk)) return false;
    parts_.push_back(std::move(part));
    return true;
  }

 private:
  std::vector<std::unique_ptr<PFile>> parts_;
};

}  // namespace

VideoTsFileSet::VideoTsFileSet(CBaseIsoItemInfo& item) { valid_ = Build(item); }

bool VideoTsFileSet::Build(CBaseIsoItemInfo& item) {
  CBaseIsoItemInfo* folder = item.GetParent();
  if (!folder || !EqualsNoCase(folder->GetName(), kVideoTsFolder) || !item.GetOwner() ||
      !item.GetOwner()->GetFirstTree()) {
    return false;
  }
  const auto find = [folder](std::u16string_view name) {
    return CIsoItemsTree::FindChild(name, NameKind::Own, folder);
  };
  ifo_ = find(kVideoManagerIfo);
  bup_ = ifo_ ? find(kVideoManagerBup) : nullptr;
  vob_ = find(kVideoManagerVob);
  bool valid = ifo_ && bup_;
  for (uint32_t n = 1; valid && n <= kMaxTitleSets; ++n) {
    TitleSet set{.ifo = find(TitleSetIfoName(n))};
    if (!set.ifo) break;
    set.bup = find(TitleSetBupName(n));
    // A title set without a BUP ends the loop but is still stored, so the last entry of an invalid
    // set can have a null bup.
    valid = set.bup != nullptr;
    if (valid) {
      set.menu_vob = find(TitleSetVobName(n, 0));
      for (uint32_t k = 1; k <= kMaxTitleVobs; ++k) {
        CBaseIsoItemInfo* vob = find(TitleSetVobName(n, k));
        // Numbering must have no gap: with VOBs 1, 2 and 4 present, only 1 and 2 are taken.
        if (!vob) break;
        set.title_vobs.push_back(vob);
      }
    }
    title_sets_.push_back(std::move(set));
  }
  return valid;
}

const VideoTsFileSet::TitleSet* VideoTsFileSet::FindTitleSet(const CBaseIsoItemInfo& item) const {
  for (const TitleSet& set : title_sets_) {
    // Compares addresses, so a different item object of the same name is not found.
    if (std::ranges::find(set.title_vobs, &item) != set.title_vobs.end()) return &set;
  }
  return nullptr;
}

uint32_t VideoTsFileSet::GetTitleVobsStart(const TitleSet& set) {
  return set.title_vobs.empty() ? UINT32_MAX : set.title_vobs.front()->GetStartBlock();
}

std::unique_ptr<PFile> VideoTsFileSet::OpenTitleVobs(const TitleSet& set) {
  if (set.title_vobs.empty()) return nullptr;
  auto file = std::make_unique<TitleVobsFile>();
  for (CBaseIsoItemInfo* vob : set.title_vobs) {
    if (!file->Append(vob->OpenContentFile())) return nullptr;
  }
  return file;
}

bool VideoTsFileSet::SetPFileFactoryOnAll(ICodingPFileFactoryInterface* factory) const {
  for (CBaseIsoItemInfo* item : {ifo_, vob_, bup_}) {
    if (item) item->SetPFileFactory(factory);
  }
  for (const TitleSet& set : title_sets_) {
    set.ifo->SetPFileFactory(factory);
    if (set.bup) set.bup->SetPFileFactory(factory);
    for (CBaseIsoItemInfo* vob : set.title_vobs) vob->SetPFileFactory(factory);
  }
  return true;
}

}  // namespace vorx
