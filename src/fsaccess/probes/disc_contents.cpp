/*
 * Turns what the probes find on a track into flag bits, and copies the virtual sessions that a
 * file system driver knows into one allocation for the caller. The sessions are asked for only
 * once the drive is ready, its medium is locked and it reports virtual multisession. Their records
 * follow the fixed fields directly in the same memory.
 */
#include "fsaccess/probes/disc_contents.h"

#include <algorithm>

#include "contracts/file_system/extension_collector.h"
#include "contracts/file_system/time_records.h"
#include "core/devices/device_handle.h"
#include "core/devices/medium_filter.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/probes/disc_probes.h"
#include "platform/code_page.h"
#include "support/text/text.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

uint32_t MapFileSystemKind(DiscFileSystem kind) {
  using enum DiscFileSystem;
  constexpr uint32_t kIso = VORX_TRACK_HAS_ISO9660;
  constexpr uint32_t kJoliet = VORX_TRACK_HAS_JOLIET;
  switch (kind) {
    case Unknown: break;
    case Iso: return kIso;
    case Joliet: return kJoliet;
    case IsoJoliet: return kIso | kJoliet;
    case BootableIso: return kIso | VORX_TRACK_IS_BOOTABLE;
    case BootableJoliet: return kJoliet | VORX_TRACK_IS_BOOTABLE;
    case BootableIsoJoliet: return kIso | kJoliet | VORX_TRACK_IS_BOOTABLE;
    case Apple: return VORX_TRACK_HAS_APPLE_PARTITIONS;
    case IsoApple: return kIso | VORX_TRACK_HAS_APPLE_PARTITIONS;
    case Cdrfs: return VORX_TRACK_HAS_CDRFS;
    case DirectCd: return VORX_TRACK_HAS_DIRECTCD;
    case PacketCd: return VORX_TRACK_HAS_PACKETCD;
    case Udf: return VORX_TRACK_HAS_UDF;
    // IsoUdf does not tell whether Joliet is there too, so no Joliet bit is claimed.
    case IsoUdf: return kIso | VORX_TRACK_HAS_UDF;
  }
  return 0;
}

// Locks the medium for as long as it lives, so that each way out of the function unlocks it again.
class ClosedTray {
 public:
  explicit ClosedTray(CDRDriver& drive) : drive_(drive) { drive_.LockMedium(true); }
  ~ClosedTray() { drive_.LockMedium(false); }
  ClosedTray(const ClosedTray&) = delete;
  ClosedTray& operator=(const ClosedTray&) = delete;

 private:
  CDRDriver& drive_;
};

void DescribeSession(const IVorxFSExtVirtualMultisession& sessions, int32_t index,
                     VORX_VMS_SESSION& record) {
  VorxVirtualSessionInfo session{};
  // A session that cannot be described leaves its record untouched, but is still part of
  // session_count.
  if (sessions.GetSessionInfo(index, &session) != FSResult::Ok) return;
  CopyText(record.name, ConvertToNarrow(TextOrEmpty(session.name)));
  // No valid date has month 0, which is also what the cleared session starts with, so such a time
  // is not converted.
  if (session.time.month != 0) record.created = ToCalendarTime(FromFSTime(session.time).GetUtcTm());
  record.first_block = session.first_block;
}

}  // namespace

uint32_t ReadFileSystemBits(CDRDriver& drive, const CTrackInfo& disc, int32_t index) {
  return MapFileSystemKind(ProbeTrack(drive, disc.GetTrackStart(index)));
}

TrackedPtr<VORX_VMS_INFO> ReadVirtualSessionInfo(CRecorderInfo& recorder) {
  CDRDriver& drive = *recorder.GetDriver();
  if (KeepDriveResult(AskReadiness(drive)) != VORX_DEVICE_OK) return nullptr;
  const ClosedTray tray(drive);
  // Declared after the tray, so it is undone first, while the medium is still locked.
  const MediaTypeFilterHelper filter(&recorder, MediaTypeFilterHelper::ValidFor::Writing);
  if (drive.GetProperty(DriveProperty::VirtualMultisession) == 0) return nullptr;

  // The sessions are reached through a plain pointer found in these volumes, which therefore stay
  // alive until the last record is filled.
  const VorxPtr<IVorxMediumDriver> volumes = CollectDriveVolumes(&drive, 0);
  const auto* sessions =
      volumes ? FindExtensionOf<IVorxFSExtVirtualMultisession>(*volumes) : nullptr;
  const int32_t count = sessions ? sessions->GetSessionCount() : 0;
  // Never smaller than the declared record, so that a caller may copy it whole.
  const size_t size =
      offsetof(VORX_VMS_INFO, sessions) + std::max(count, 1) * sizeof(VORX_VMS_SESSION);
  // A count of 0 still gets room for one record. The caller then receives a structure with no
  // sessions, not null.
  auto info = MakeTracked<VORX_VMS_INFO>(u"VorxGetVMSInfo", size);
  info->next_writable_block = sessions ? sessions->GetNextWritableBlock() : 0;
  info->session_count = count;
  VORX_VMS_SESSION* record = info->sessions;
  for (int32_t i = 0; i < count; ++i) DescribeSession(*sessions, i, *record++);
  return info;
}

}  // namespace vorx
