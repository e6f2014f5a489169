// What a data compilation asks of the recorders before it is written.
#include <algorithm>
#include <vector>

#include "compilation/data/udf_compilation.h"
#include "compilation/items/item_walk.h"
#include "contracts/drive/drive_driver.h"
#include "core/api/vorx_global.h"
#include "support/errors/text_error.h"
#include "support/settings.h"

namespace vorx {
namespace {

using Drivers = std::vector<CDRDriver*>;

// 15872 blocks.
constexpr int32_t kVideoRecordingTrackBlocks = 0x3E00;
constexpr uint32_t kAdpTyOfVideoData = 1;

void SwitchOn(const Drivers& drivers, DriveProperty property) {
  for (CDRDriver* driver : drivers) driver->SetProperty(property, 1);
}

// The two values are compared together, so discs count as alike only if both the medium and the
// emptiness agree.
struct DiscState {
  DISC_MEDIA_TYPE medium;
  bool empty;

  bool operator==(const DiscState&) const = default;
};

DiscState ReadDiscState(CDRDriver* driver) {
  MediumTypes types{.in_drive = DISC_MEDIA_TYPE::CD};
  driver->GetMediumTypes(types);
  return {types.in_drive, (driver->GetProperty(DriveProperty::DiscFlags) & disc_flag::kEmpty) != 0};
}

// An empty DVD+R gets its first track reserved, as a video recorder would do it.
bool PrepareDvdPlusVr(const Drivers& drivers) {
  if (drivers.empty()) return true;
  const DiscState first = ReadDiscState(drivers.front());
  if (first.medium != DISC_MEDIA_TYPE::DVD_P_R && first.medium != DISC_MEDIA_TYPE::DVD_P_R9) {
    return true;
  }
  // Recording mode is switched on for each DVD+R, even one that already holds data; only the
  // reservation below needs an empty disc.
  SwitchOn(drivers, DriveProperty::DvdVideoRecording);
  const auto is_like_first = [&](CDRDriver* driver) { return ReadDiscState(driver) == first; };
  // As the first disc is empty and the others equal it, all of them are empty and of one type
  // here. A DVD+R beside a double-layer DVD+R therefore gets no reservation, which still counts as
  // success.
  if (!first.empty || !std::ranges::all_of(drivers, is_like_first)) return true;

  // The first failure ends the loop; tracks already reserved on earlier drives stay reserved.
  for (CDRDriver* driver : drivers) {
    if (driver->SetProperty(DriveProperty::ReserveTrack, kVideoRecordingTrackBlocks) !=
        DriveError::Ok) {
      AddTextError(u"Failed to reserve track for DVD+R VR\n", u"UDFCompilationImpl", __LINE__);
      return false;
    }
  }
  return true;
}

// The DVD-Video files whose sector headers are to mark them as such.
std::vector<CBaseIsoItemInfo*> FindAdpTyFiles(CUDFCompilationImpl& compilation) {
  // Other content types give an empty list, so for them neither NeedsRecorderPreparation() nor
  // PrepareRecorders() does any extent work.
  if (compilation.GetContentType() != ContentType::DvdVideo) return {};
  const CBaseIsoItemInfo* const folder =
      CIsoItemsTree::FindChild(u"VIDEO_TS", NameKind::Own, compilation.GetRootItem());
  if (folder == nullptr) return {};
  // Either switch selects all the children of VIDEO_TS; without them only the files flagged for it
  // are taken.
  const bool all = GetSettingInt(u"IsoDoc", u"SetADPTY", 0) || compilation.settings().set_adp_ty;
  std::vector<CBaseIsoItemInfo*> files;
  for (CBaseIsoItemInfo& file : Children(*folder)) {
    if (all || file.TestFlags(ItemFlagsB::NeedsRecorderPreparation)) files.push_back(&file);
  }
  return files;
}

std::vector<AdpTyExtent> ListExtents(const std::vector<CBaseIsoItemInfo*>& files) {
  std::vector<AdpTyExtent> extents;
  for (CBaseIsoItemInfo* file : files) {
    const auto* recorded = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*file);
    VorxUDFDataExtent extent;
    // A file without this extension adds nothing. For the others the index rises until GetExtent()
    // answers something other than Ok, so a file in several pieces yields several entries.
    for (uint32_t i = 0; recorded && recorded->GetExtent(i, &extent) == FSResult::Ok; ++i) {
      extents.push_back({static_cast<uint32_t>(extent.first_block),
                         static_cast<uint32_t>(BlocksFor(extent.length)), kAdpTyOfVideoData});
    }
  }
  return extents;
}

// Sorts them and joins those with no more than one block between them.
std::vector<AdpTyExtent> MergeExtents(std::vector<AdpTyExtent> extents) {
  std::ranges::sort(extents, {}, &AdpTyExtent::first_block);
  std::vector<AdpTyExtent> merged;
  for (const AdpTyExtent& extent : extents) {
    // Sorting keeps the unsigned difference from wrapping. After {100, 10}, an extent at 111 gives
    // 11, which is not above 10 + 1, so the two join and block 110 between them is covered; one at
    // 112 gives 12 and starts a new entry.
    if (merged.empty() ||
        extent.first_block - merged.back().first_block > merged.back().block_count + 1) {
      merged.push_back(extent);
      continue;
    }
    AdpTyExtent& last = merged.back();
    // The maximum matters when one extent lies within another: {100, 50} and {110, 5} give max(50,
    // 15), so the count stays 50. For {100, 10} and {111, 5} it becomes 16.
    last.block_count =
        std::max(last.block_count, extent.first_block - last.first_block + extent.block_count);
  }
  return merged;
}

void HandOverAdpTyExtents(const Drivers& drivers, std::vector<AdpTyExtent> extents) {
  // Clearing comes first, so that a list from an earlier job does not stay in force when there are
  // no extents now.
  for (CDRDriver* driver : drivers) driver->SetPropertyPtr(DriveProperty::AdpTyExtents, nullptr);
  if (extents.empty()) return;
  for (CDRDriver* driver : drivers) driver->SetPropertyPtr(DriveProperty::AdpTyExtents, &extents);
}

}  // namespace

std::optional<CWriteProposal> CUDFCompilationImpl::GetWriteProposal() {
  DISC_MEDIA_TYPE media = CVorxGlobal::GetReadableMediumTypes();
  // Only plain UDF can have several sessions on a double-layer DVD-R.
  const bool is_plain_udf = IsUDFOnly() && udf_partition_type_ == UdfPartitionType::Physical &&
                            settings_.udf_revision < UdfRevision::V250;
  // Double-layer DVD-R is withdrawn only if several sessions are allowed and the layout is not UDF
  // alone with a physical partition and a revision below 2.50.
  if (settings_.multisession_allowed && !is_plain_udf) media &= ~DISC_MEDIA_TYPE::DVD_M_R9;

  // Mode 2 needs an ISO part; a compilation of UDF alone is written in mode 1 even when IsMode2()
  // holds.
  const TRACKMODE mode = IsMode2() && !IsUDFOnly() ? TRM_DATA_MODE2_2336 : TRM_DATA_MODE1;
  return CWriteProposal{
      .media = media, .incremental = IsIncrementalWrite(), .sessions = {{.track_modes = {mode}}}};
}

bool CUDFCompilationImpl::NeedsRecorderPreparation() {
  const ContentType content = GetContentType();
  // The file search comes last, so it is skipped when the content type alone decides. These types
  // must match the cases in PrepareRecorders().
  return content == ContentType::DvdPlusVr || content == ContentType::DvdMinusVr ||
         content == ContentType::BluRayVideo || !FindAdpTyFiles(*this).empty();
}

bool CUDFCompilationImpl::PrepareRecorders(RecorderDrivers recorders, CProgress*) {
  Drivers drivers(recorders.begin(), recorders.end());
  // The helpers dereference each driver, so null entries have to go first.
  std::erase(drivers, nullptr);
  switch (GetContentType()) {
    case ContentType::BluRayVideo: SwitchOn(drivers, DriveProperty::BluRayVideoRecording); break;
    case ContentType::DvdMinusVr: SwitchOn(drivers, DriveProperty::DvdVideoRecording); break;
    // This is the only case that can fail. It may return at once because FindAdpTyFiles() finds
    // nothing for this content type.
    case ContentType::DvdPlusVr: return PrepareDvdPlusVr(drivers);
    default: break;
  }
  if (const auto files = FindAdpTyFiles(*this); !files.empty()) {
    HandOverAdpTyExtents(drivers, MergeExtents(ListExtents(files)));
  }
  return true;
}

}  // namespace vorx
