#include "fsaccess/discservices/dvd_plus_vr.h"

#include <optional>
#include <set>
#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "formats/dvd/rsat_table.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using Access = VorxPtr<IVorxFileSystemBlockAccess>;

constexpr uint32_t kRemappedBlocks = RsatTable::kEntryCount * RsatTable::kGroupBlocks;
constexpr uint64_t kTableSearchStep = RsatTable::kGroupBlocks;  // blocks
constexpr uint64_t kSmallestTableTrack = 32;                    // blocks; smaller ones hold none
// The anchor holds the table at its start, where the mapper looks, and again in its second half,
// which a backward search in steps of 16 blocks meets first.
constexpr uint64_t kAnchorBlocks = 32;
constexpr size_t kAnchorSecondCopy = 16 * kDiscBlockSize;
constexpr int32_t kDvdPlusFilter = 16;  // DISC_MEDIA_TYPE of the questions while closing
constexpr uint32_t kFirstTrack = 1;
constexpr uint32_t kSecondTrack = 2;

// Whether the operation, given where to count the blocks done, moved all `count` of them.
template <typename Operation>
bool Transferred(uint64_t count, Operation operation) {
  uint64_t done = 0;
  const FSResult result = operation(&done);
  return result == FSResult::Ok && done == count;
}

Access OpenWriter(CRecorderInfo* device) {
  return device ? CreateDeviceBlockAccess(device, BlockAccessMode::Write) : nullptr;
}

// The nearest valid table before the end of the track, searched backwards in steps.
std::optional<RsatTable> FindTable(IVorxFileSystemBlockAccess& access, int32_t track_index) {
  const VorxFSBlockTrackInfo* track = access.GetTrackInfo(track_index);
  if (!track || track->block_count <= kSmallestTableTrack) return std::nullopt;
  std::vector<uint8_t> blocks(BytesOf(kTableSearchStep, track->block_size));
  for (uint64_t position = EndOf(*track) - kTableSearchStep;; position -= kTableSearchStep) {
    if (Transferred(kTableSearchStep, [&](uint64_t* done) {
          return access.Read(blocks.data(), position, kTableSearchStep, done);
        })) {
      if (auto table = RsatTable::Parse(blocks)) return table;
    }
    if (position < track->first_block + kTableSearchStep) return std::nullopt;
  }
}

std::optional<RsatTable> FindNewestTable(IVorxFileSystemBlockAccess& access) {
  for (int32_t index = access.GetTrackCount() - 1; index >= 0; --index) {
    if (auto table = FindTable(access, index)) return table;
  }
  return std::nullopt;
}

bool IsBlockInTracks(IVorxFileSystemBlockAccess& access, uint64_t block) {
  for (int32_t index = 0; index < access.GetTrackCount(); ++index) {
    const VorxFSBlockTrackInfo* track = access.GetTrackInfo(index);
    if (track && block >= track->first_block && block < EndOf(*track)) return true;
  }
  return false;
}

std::optional<RsatTable> ReadPreviousTable(IVorxFileSystemBlockAccess& access, uint64_t block) {
  if (!IsBlockInTracks(access, block)) return std::nullopt;
  const VorxFSBlockTrackInfo* track = access.FindTrack(block);
  if (!track || track->block_count <= kSmallestTableTrack) return std::nullopt;
  std::vector<uint8_t> blocks(BytesOf(kTableSearchStep, track->block_size));
  if (!Transferred(kTableSearchStep, [&](uint64_t* done) {
        return access.ReadDirect(blocks.data(), block, kTableSearchStep, done);
      }))
    return std::nullopt;
  return RsatTable::Parse(blocks);
}

// Follows the chain back to the newest state not above `recording`. A chain that comes back to a
// table seen before would never end, and counts as broken.
std::optional<RsatTable> WalkBackTo(IVorxFileSystemBlockAccess& access, RsatTable table,
                                    uint32_t recording) {
  std::set<uint64_t> visited;
  while (table.GetRecordingNumber() > recording) {
    const uint64_t previous = table.GetPreviousTableBlock();
    if (!visited.insert(previous).second) return std::nullopt;
    std::optional<RsatTable> found = ReadPreviousTable(access, previous);
    if (!found) return std::nullopt;
    table = *found;
  }
  return table;
}

uint64_t AppendPosition(IVorxFileSystemBlockAccess& access) {
  if (auto* blank = FindExtensionOf<IVorxBAExtBlankAreaControl>(access))
    return blank->GetNextWritableBlock();
  const int32_t count = access.GetTrackCount();
  return count > 0 ? EndOf(*access.GetTrackInfo(count - 1)) : kNoBlock;
}

// A write counts only once the drive has it: the last one may still wait in a cache.
bool WriteAndFlush(IVorxFileSystemBlockAccess& access, const void* data, uint64_t first,
                   uint64_t count) {
  return Transferred(
             count, [&](uint64_t* done) { return access.WriteDirect(data, first, count, done); }) &&
         access.Flush() == FSResult::Ok;
}

bool CopyRemappedStart(IVorxFileSystemBlockAccess& access) {
  if (access.GetTrackCount() != 1) return false;
  auto* mapping = FindExtensionOf<IVorxBAExtSectorMappingControl>(access);
  if (!mapping) return false;
  if (!mapping->IsMappingActive()) mapping->SetMappingEnabled(1);
  std::vector<uint8_t> view(BytesOf(kRemappedBlocks, access.GetTrackInfo(0)->block_size));
  if (!Transferred(kRemappedBlocks, [&](uint64_t* done) {
        return access.Read(view.data(), 0, kRemappedBlocks, done);
      }))
    return false;
  mapping->SetMappingEnabled(0);
  if (mapping->IsMappingActive()) return false;
  return WriteAndFlush(access, view.data(), 0, kRemappedBlocks);
}

DriveError CloseVideoSession(CRecorderInfo& device, bool finalize) {
  CDRDriver* driver = device.GetDriver();
  if (!driver) return DriveError::Ok;
  driver->SetTimeout(kBlockAccessTimeout);
  driver->SetPropertyPtr(DriveProperty::Progress, nullptr);
  driver->SetProperty(DriveProperty::MediumFilter, kDvdPlusFilter);
  for (const uint32_t track : {kFirstTrack, kSecondTrack}) {
    if (CDRDriver* current = device.GetDriver())
      CloseSessionPerformStep(*current, TaskKind::CloseTrack, track);
  }
  CDRDriver* current = device.GetDriver();
  const DriveError result =
      current ? CloseSessionPerformStep(*current,
                                        finalize ? TaskKind::CloseDiscPadded : TaskKind::CloseDisc)
              : DriveError::NoDrive;
  ERRClearErrors();
  return result;
}

}  // namespace

bool PrepareVideoRecordingMedium(CRecorderInfo* device) {
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  if (!driver) return false;
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    ERRAdd(CTextError(u"[VorxDVDPRVRPrepareMedium Error] Could not lock the drive!", u"VorxDVDPRVR",
                      63));
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  return driver->SetProperty(DriveProperty::ReserveTrack, kRemappedBlocks) == DriveError::Ok &&
         driver->SetTimeout(kBlockAccessTimeout) == DriveError::Ok;
}

bool FixateVideoSession(CRecorderInfo* device, bool finalize) {
  Access access = OpenWriter(device);
  if (!access || access->GetTrackCount() != 1 ||
      !FindExtensionOf<IVorxBAExtSectorMappingControl>(*access))
    return false;
  const bool copied = CopyRemappedStart(*access);
  access.reset();
  return CloseVideoSession(*device, finalize) == DriveError::Ok && copied;
}

uint32_t CountVideoRecordings(CRecorderInfo* device) {
  Access access = OpenWriter(device);
  if (!access) return 0;
  const std::optional<RsatTable> newest = FindNewestTable(*access);
  return newest ? newest->GetRecordingNumber() + 1u : 0;
}

bool RestoreVideoRecording(CRecorderInfo* device, uint32_t recording) {
  Access access = OpenWriter(device);
  if (!access) return false;
  std::optional<RsatTable> newest = FindNewestTable(*access);
  if (!newest) return false;
  const std::optional<RsatTable> table = WalkBackTo(*access, *newest, recording);
  if (!table) return false;

  std::vector<uint8_t> anchor(BytesOf(kAnchorBlocks, kDiscBlockSize));
  std::ranges::copy(table->bytes(), anchor.begin());
  std::ranges::copy(table->bytes(), anchor.begin() + kAnchorSecondCopy);
  const uint64_t position = AppendPosition(*access);
  return position != kNoBlock && WriteAndFlush(*access, anchor.data(), position, kAnchorBlocks);
}

}  // namespace vorx
