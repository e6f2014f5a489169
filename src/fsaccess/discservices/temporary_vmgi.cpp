#include "fsaccess/discservices/temporary_vmgi.h"

#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "formats/udf/descriptor_tag.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "fsaccess/drivers/driver_loader.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

constexpr uint64_t kClearedBlocks = 12288;  // what preparing a rewritable disc zeroes
constexpr uint64_t kClearRun = 16;          // blocks
constexpr uint32_t kQuickFormat = 0x15;     // FORMAT UNIT's quick format of a DVD-RW
// What unfinalizing clears: the video manager's blocks, short of the last two of the area.
constexpr uint64_t kUnfinalizedEnd = 12271;
constexpr uint64_t kSecondAnchorDistance = 256;  // blocks before the last one

namespace percent {
constexpr uint32_t kStarted = 0;
constexpr uint32_t kReserving = 35;
constexpr uint32_t kReserved = 99;
constexpr uint32_t kFormatting = 15;
constexpr uint32_t kFormatted = 40;
constexpr uint32_t kClearing = 50;
constexpr uint32_t kDone = 100;
}  // namespace percent

bool Reserve(CDRDriver& driver, const TemporaryVmgiProgress& progress) {
  progress.Report(percent::kReserving);
  const bool reserved =
      driver.SetProperty(DriveProperty::ReserveTrack, kTemporaryVmgiArea) == DriveError::Ok &&
      driver.SetTimeout(kBlockAccessTimeout) == DriveError::Ok;
  progress.Report(percent::kReserved);
  return reserved;
}

bool ClearStart(IVorxFileSystemBlockAccess& access, const TemporaryVmgiProgress& progress) {
  const std::vector<uint8_t> zeros(BytesOf(kClearRun, kDiscBlockSize));
  for (uint64_t block = 0; block < kClearedBlocks; block += kClearRun) {
    progress.Report(percent::kClearing +
                    static_cast<uint32_t>(block * percent::kClearing / kClearedBlocks));
    uint64_t done = 0;
    const FSResult result = access.WriteDirect(zeros.data(), block, kClearRun, &done);
    if (result != FSResult::Ok || done != kClearRun) return false;
  }
  // The last run may only be staged.
  return access.Flush() == FSResult::Ok;
}

bool FormatAndClear(CRecorderInfo& device, CDRDriver& driver,
                    const TemporaryVmgiProgress& progress) {
  progress.Report(percent::kFormatting);
  const DriveError formatted = CloseSessionPerformStep(driver, TaskKind::Format, kQuickFormat);
  progress.Report(percent::kFormatted);
  if (formatted != DriveError::Ok) return false;
  VorxPtr<IVorxFileSystemBlockAccess> access =
      CreateDeviceBlockAccess(&device, BlockAccessMode::Write);
  progress.Report(percent::kClearing);
  return access && ClearStart(*access, progress);
}

bool HasTemporaryVmgi(IVorxFileSystemBlockAccess& access) {
  const int32_t last = access.GetTrackCount() - 1;
  const VorxPtr<IVorxMediumDriver> driver =
      CreateDriverWrapFromDll(HeldAccess(access), last, kTmpvImportModule);
  const VorxPtr<IVorxFileSystemVolume> volume(driver ? driver->GetVolume(0) : nullptr);
  return volume && FindExtensionOf<IVorxFSVolumeExtTemporaryVmgi>(*volume) != nullptr;
}

bool ClearVideoManager(IVorxFileSystemBlockAccess& access) {
  const std::vector<uint8_t> zeros(kDiscBlockSize);
  for (uint64_t block = 0; block < kUnfinalizedEnd; ++block) {
    if (block == kKeptBlocksStart) block = kKeptBlocksEnd;
    uint64_t done = 0;
    if (access.WriteDirect(zeros.data(), block, 1, &done) != FSResult::Ok || done != 1)
      return false;
  }
  return true;
}

// Leaves any other block as it is, so that only a UDF volume loses its anchor.
bool EraseAnchor(IVorxFileSystemBlockAccess& access, uint64_t block) {
  std::vector<uint8_t> sector(kDiscBlockSize);
  uint64_t done = 0;
  if (access.ReadDirect(sector.data(), block, 1, &done) != FSResult::Ok || done != 1) return true;
  if (!CUDF_AnchorVolumeDescriptor(ByteView(sector)).IsValid()) return true;
  std::ranges::fill(sector, 0);
  return access.WriteDirect(sector.data(), block, 1, &done) == FSResult::Ok && done == 1 &&
         access.Flush() == FSResult::Ok;
}

bool EraseEndAnchors(IVorxFileSystemBlockAccess& access) {
  const VorxFSBlockTrackInfo* track = access.GetTrackInfo(access.GetTrackCount() - 1);
  if (!track || track->first_block + track->block_count == 0) return true;
  const uint64_t last = track->first_block + track->block_count - 1;
  const bool erased = EraseAnchor(access, last);
  return (last < kSecondAnchorDistance || EraseAnchor(access, last - kSecondAnchorDistance)) &&
         erased;
}

}  // namespace

DISC_MEDIA_TYPE TemporaryVmgiMediaInDrive(CDRDriver& driver) {
  MediumTypes types;
  return driver.GetMediumTypes(types) == DriveError::Ok ? types.in_drive : DISC_MEDIA_TYPE::NONE;
}

bool UnfinalizeTemporaryVmgiMedium(CRecorderInfo* device) {
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  if (!driver) return false;
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  if (!HasAny(TemporaryVmgiMediaInDrive(*driver), kRewritingMedia)) return false;
  VorxPtr<IVorxFileSystemBlockAccess> access =
      CreateDeviceBlockAccess(device, BlockAccessMode::Write);
  if (!access || access->GetTrackCount() < 1 || !HasTemporaryVmgi(*access)) return false;
  driver->RunFormatCommand(kDvdRwQuickGrow);
  // The anchors are erased even when clearing failed, so that no reader takes the volume for whole.
  // Each part is flushed on its own: a staged write that fails tells only the call after it, which
  // may be a read.
  const bool cleared = ClearVideoManager(*access) && access->Flush() == FSResult::Ok;
  const bool erased = EraseEndAnchors(*access);
  return cleared && erased;
}

bool PrepareTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* record) {
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  if (!driver) return false;
  const TemporaryVmgiProgress progress(record);
  progress.Report(percent::kStarted);
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  const DISC_MEDIA_TYPE media = TemporaryVmgiMediaInDrive(*driver);
  bool prepared = false;
  if (HasAny(media, kReservingMedia)) {
    prepared = Reserve(*driver, progress);
  } else if (HasAny(media, kRewritingMedia)) {
    prepared = FormatAndClear(*device, *driver, progress);
  }
  progress.Report(percent::kDone);
  return prepared;
}

}  // namespace vorx
