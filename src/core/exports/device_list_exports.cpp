/*
 * Lists the devices, turns a device record into a handle and describes or updates devices. A
 * handle stands for one of the library's own recorder entries, found by the record's contents. The
 * info records are made as tracked blocks and released to the caller, who frees them with
 * VorxFreeMem. Work is done inside GuardExport, which turns an exception into an entry of the
 * error list and the function's failure value.
 */
#include "core/api/life_cycle.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/device_info.h"
#include "core/devices/device_listing.h"
#include "core/errors/error_texts.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "core/versions/medium_masks.h"
#include "support/errors/text_error.h"
#include "vorx/devices.h"

using namespace vorx;

VORX_DEVICE_LIST* VorxGetAvailableDrivesEx(VORX_MEDIA_TYPE media, uint32_t flags) {
  return GuardExport(nullptr, [&] { return ListDevices(media, flags); });
}

VORX_DEVICE_LIST* VorxGetAvailableDrives() { return VorxGetAvailableDrivesEx(VORX_MEDIA_CD, 0); }

VORX_DEVICE_HANDLE VorxOpenDevice(const VORX_DEVICE_INFO* device) {
  return GuardExport(nullptr, [&]() -> VORX_DEVICE_HANDLE {
    if (device == nullptr) {
      AddTextError(u"VorxOpenDevice(): invalid arguments", kApiErrorSource, __LINE__);
      return nullptr;
    }
    CRecorderInfo* recorder = FindRecorderForDeviceInfo(ReadDeviceRecord(device));
    // A recorder that is known but has no driver is refused like one that is not found, and both
    // set the last drive error to NoDrive. A null record is a mistake of the call instead, so it
    // goes to the error list.
    if (recorder != nullptr && recorder->GetDriver() != nullptr) return ToHandle(recorder);
    GetVorxAPI().SetLastDriveError(DriveError::NoDrive);
    return nullptr;
  });
}

// VorxOpenDevice makes nothing of its own for a handle, so there is nothing to give back here.
void VorxCloseDevice(VORX_DEVICE_HANDLE) {}

VORX_DEVICE_INFO* VorxGetDeviceInfo(VORX_DEVICE_HANDLE device, uint32_t flags) {
  return GuardExport(nullptr, [&]() -> VORX_DEVICE_INFO* {
    if (device == nullptr) return nullptr;
    // The holder frees the block if describing the device throws; release() gives it up only once
    // it is filled. No driver is required here, whereas VorxGetExtendedDeviceInfo answers null
    // without one.
    auto info = MakeTracked<VORX_DEVICE_INFO>(u"VorxGetDeviceInfo");
    *info = DescribeDevice(*FromHandle(device), VORX_MEDIA_CD, flags, u"VorxGetDeviceInfo");
    return info.release();
  });
}

int32_t VorxUpdateDeviceInfo(VORX_DEVICE_INFO* device, VORX_MEDIA_TYPE media) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    return device != nullptr ? UpdateDeviceRecord(device, media) : VORX_DEVICE_ERROR;
  });
}

VORX_EXTENDED_DEVICE_INFO* VorxGetExtendedDeviceInfo(VORX_DEVICE_HANDLE device) {
  return GuardExport(nullptr, [&]() -> VORX_EXTENDED_DEVICE_INFO* {
    CDRDriver* driver = BeginDeviceCall(device);
    if (driver == nullptr) return nullptr;
    auto info = MakeTracked<VORX_EXTENDED_DEVICE_INFO>(u"VorxGetExtendedDeviceInfo");
    *info = DescribeDriver(*driver);
    return info.release();
  });
}

int32_t VorxInitImageRecorder(VORX_DEVICE_HANDLE device, const VORX_WCHAR* file_name, uint32_t,
                              VORX_MEDIA_TYPE media) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    CDRDriver* driver = device != nullptr ? FromHandle(device)->GetDriver() : nullptr;
    // A null device, a device without a driver and a drive that is no image recorder all get the
    // same answer.
    if (driver == nullptr || !driver->IsImageRecorder()) return VORX_DEVICE_NOT_AVAILABLE;
    // A burn writes into the file until it ends, and would leave what it has written so far.
    if (file_name == nullptr && LibraryInUse::Any()) return VORX_DEVICE_ERROR;
    ImageOutput& output = GetVorxAPI().image_output();
    // A file name attaches the file to the driver, and null detaches it; the media type matters
    // only for attaching.
    const bool done = file_name != nullptr
                          ? output.Attach(*driver, file_name, ConvertMediumTypeFromAPI(media))
                          : output.Detach();
    return done ? VORX_DEVICE_OK : VORX_DEVICE_ERROR;
  });
}
