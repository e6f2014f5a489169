// The order in which a data compilation's files lie on the disc.
#include <algorithm>
#include <utility>
#include <vector>

#include "compilation/data/udf_compilation.h"
#include "compilation/items/dvd_video_order.h"
#include "compilation/items/item_walk.h"
#include "compilation/tracks/caller_versions.h"
#include "contracts/progress.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;
using Files = std::vector<Item*>;

constexpr uint32_t kUnplacedDirectoryBlock = UINT32_MAX;

// Chains the files in this order and answers the first.
Item* Link(const Files& files) {
  Item* next = nullptr;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    (*file)->SetNextListed(std::exchange(next, *file));
  }
  return next;
}

bool HasLowerOrderValue(const Item* a, const Item* b) {
  return a->GetFileOrderValue() < b->GetFileOrderValue();
}

void SortByOrderValue(Files& files) {
  if (std::ranges::any_of(files, [](const Item* file) { return file->GetFileOrderValue() > 0; })) {
    std::ranges::stable_sort(files, HasLowerOrderValue);
  }
}

DvdVideoFileKind VideoKindOf(const Item* file) {
  return GetDVDVideoFileKind(*file, /*check_location=*/true);
}

// The files of VIDEO_TS come first, as players expect them.
void SortForDvdVideo(Files& files) {
  const auto others = std::stable_partition(files.begin(), files.end(), [](const Item* file) {
    return VideoKindOf(file) != DvdVideoFileKind::None;
  });
  std::stable_sort(files.begin(), others, [](const Item* a, const Item* b) {
    return DVDVideoOrderBefore(*a, *b, VideoKindOf(a), VideoKindOf(b));
  });
  std::stable_sort(others, files.end(), HasLowerOrderValue);
}

bool HasDvdVideoName(const Item* file) {
  return GetDVDVideoFileKind(*file, /*check_location=*/false) != DvdVideoFileKind::None;
}

}  // namespace

// Each tree is walked once: a large tree's items lie all over the memory, and a walk of it costs
// more than the lists that it fills.
void CUDFCompilationImpl::HarvestFileItems() {
  first_lists_ = second_lists_ = {};
  if (!ReportHarvestProgress(0) || UsesSharedFatBootImage()) return;

  HarvestedFiles first;
  HarvestedFiles second;
  std::vector<Item*> directories;
  if (GetRootItem()->IsDirectory()) directories.push_back(GetRootItem());
  CollectFiles(*GetRootItem(), first, &directories);
  if (second_tree_ && settings_.second_tree == SecondTreeKind::JoinsFirst) {
    CollectFiles(*GetSecondRootItem(), first, nullptr);
  } else if (second_tree_ && settings_.second_tree == SecondTreeKind::OwnLists) {
    CollectFiles(*GetSecondRootItem(), second, nullptr);
  }
  if (!ReportHarvestProgress(25)) return;
  if (!TrackAbilities().KnowsOtherUdfModes()) settings_.udf_mode = UdfMode::DvdVideo;
  SortForWriting(first.fresh);
  SortByOrderValue(second.fresh);
  if (chunk_item_) first.fresh.push_back(chunk_item_.get());
  first_lists_.ordered = Link(first.fresh);
  second_lists_.ordered = Link(second.fresh);

  MarkCachedFiles(first.fixed);
  MarkCachedFiles(second.fixed);
  if (!ReportHarvestProgress(75)) return;
  std::ranges::stable_sort(first.fixed, {}, &Item::GetStartBlock);
  std::ranges::stable_sort(second.fixed, {}, &Item::GetStartBlock);
  first_lists_.fixed = Link(first.fixed);
  second_lists_.fixed = Link(second.fixed);

  for (Item* directory : directories) {
    if (directory->GetStartBlock() == 0) directory->SetStartBlock(kUnplacedDirectoryBlock);
  }
  ReportHarvestProgress(100);
}

// False when the user has aborted.
bool CUDFCompilationImpl::ReportHarvestProgress(uint32_t percent) {
  CProgress* const progress = GetProgress();
  if (progress == nullptr) return true;
  if (progress->IsAborted()) return false;
  progress->SetProgress(percent, 100);
  return true;
}

// New files are marked for the cache as they are found, fixed ones once the new ones are listed.
void CUDFCompilationImpl::CollectFiles(const Item& root, HarvestedFiles& files,
                                       std::vector<Item*>* directories) {
  for (Item& item : Descendants(root)) {
    if (item.IsDirectory()) {
      if (directories) directories->push_back(&item);
    } else if (item.GetEntryKind() == EntryKind::New) {
      item.SetFlags(ItemFlagsA::Cached, NeedsCaching(item));
      files.fresh.push_back(&item);
    } else if (item.GetEntryKind() == EntryKind::Fixed) {
      files.fixed.push_back(&item);
    }
  }
}

void CUDFCompilationImpl::MarkCachedFiles(const Files& files) {
  for (Item* file : files) file->SetFlags(ItemFlagsA::Cached, NeedsCaching(*file));
}

void CUDFCompilationImpl::SortForWriting(Files& files) {
  // The DVD-Video check has computed the addresses of VIDEO_TS for this order.
  const bool is_dvd_video = GetContentType() != ContentType::Data || settings_.check_dvd_video;
  if (!is_dvd_video || std::ranges::none_of(files, HasDvdVideoName)) {
    return SortByOrderValue(files);
  }
  if (CProgress* const progress = GetProgress()) {
    progress->SetPhase(BurnPhase::SortingDvdVideoFiles);
  }
  SortForDvdVideo(files);
}

}  // namespace vorx
