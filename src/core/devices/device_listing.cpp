/*
 * Builds the list of drives as one tracked block in the layout the caller knows, and finds the
 * drive again from a record of that list. Inside, the current layout is used throughout: old
 * records are converted when they come in and when they go out. The drives are gathered under the
 * list's lock but described after it is released.
 */
#include "core/devices/device_listing.h"

#include <cstring>

#include "core/api/vorx_api.h"
#include "core/devices/device_info.h"
#include "core/tracked_memory.h"
#include "core/versions/old_device_info.h"
#include "platform/code_page.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr char16_t kTag[] = u"VorxGetAvailableDrivesEx";

template <typename List, typename Describe>
List* MakeList(const std::vector<CRecorderInfo*>& recorders, Describe describe) {
  // One block holds the header and the records: three recorders take the offset of `devices` plus
  // three records. The caller thus has a single allocation to give back.
  auto list = MakeTracked<List>(
      kTag, offsetof(List, devices) + recorders.size() * sizeof(List::devices[0]));
  list->count = static_cast<int32_t>(recorders.size());
  auto* record = list->devices;
  for (CRecorderInfo* recorder : recorders) *record++ = describe(*recorder);
  return list.release();
}

// The list is not kept locked while they are described: a drive may be held up by a burn whose
// idle callback lists the drives too.
std::vector<CRecorderInfo*> GetPresentRecorders() {
  CVorxAPI& api = GetVorxAPI();
  api.GetDriveList().Refresh();
  // The lock ends with this function, yet the pointers stay usable, because a removed drive's
  // object lives until the list is cleared.
  const LockedDrives drives = api.LockDriveList();
  std::vector<CRecorderInfo*> recorders(drives.begin(), drives.end());
  // The image recorder is not part of the drive list, so it is added here, last; the result is
  // therefore never empty.
  recorders.push_back(&api.GetImageRecorder());
  return recorders;
}

}  // namespace

VORX_DEVICE_LIST* ListDevices(VORX_MEDIA_TYPE media, uint32_t flags) {
  const std::vector<CRecorderInfo*> recorders = GetPresentRecorders();
  if (CallerUsesOldDeviceInfo()) {
    // The old record has no place for what the flags ask for.
    return reinterpret_cast<VORX_DEVICE_LIST*>(
        MakeList<VORX_OLD_DEVICE_LIST>(recorders, [&](CRecorderInfo& recorder) {
          return ConvertDeviceInfoToOld(DescribeDevice(recorder, media, 0, kTag));
        }));
  }
  return MakeList<VORX_DEVICE_LIST>(recorders, [&](CRecorderInfo& recorder) {
    return DescribeDevice(recorder, media, flags, kTag);
  });
}

VORX_DEVICE_INFO ReadDeviceRecord(const VORX_DEVICE_INFO* record) {
  // The parameter's type is only nominal: for an old caller the memory has the old layout and must
  // not be read as the current one.
  if (!CallerUsesOldDeviceInfo()) return *record;
  return ConvertDeviceInfoFromOld(*reinterpret_cast<const VORX_OLD_DEVICE_INFO*>(record));
}

CRecorderInfo* FindRecorderForDeviceInfo(const VORX_DEVICE_INFO& info) {
  CVorxAPI& api = GetVorxAPI();
  // Decided by the host alone, before the search, since the drive list does not contain the image
  // recorder.
  if (info.host == VORX_IMAGE_RECORDER_HOST) return &api.GetImageRecorder();
  for (CSourceDriveInfo* drive : api.LockDriveList()) {
    if (drive->host() != info.host || drive->target() != info.target) continue;
    const std::string name = ConvertToNarrow(drive->GetName());
    // A record holds at most sizeof name - 1 characters, so only that many are compared and a
    // longer name still matches its cut copy. Another name at this address means that the drive
    // was replaced, and the search ends.
    return std::strncmp(name.c_str(), info.name, sizeof info.name - 1) == 0 ? drive : nullptr;
  }
  return nullptr;
}

int32_t UpdateDeviceRecord(VORX_DEVICE_INFO* record, VORX_MEDIA_TYPE media) {
  VORX_DEVICE_INFO info = ReadDeviceRecord(record);
  CRecorderInfo* recorder = FindRecorderForDeviceInfo(info);
  if (recorder == nullptr) return VORX_DEVICE_NOT_AVAILABLE;

  UpdateDeviceInfo(info, *recorder, media);
  if (CallerUsesOldDeviceInfo()) {
    // UpdateDeviceInfo() does not touch the adapter, but the old layout is written as a whole, so
    // the short name is read anew before the conversion.
    CopyText(info.adapter.short_name, ConvertToNarrow(recorder->GetDeviceBus()));
    *reinterpret_cast<VORX_OLD_DEVICE_INFO*>(record) = ConvertDeviceInfoToOld(info);
  } else {
    *record = info;
  }
  return info.state;
}

}  // namespace vorx
