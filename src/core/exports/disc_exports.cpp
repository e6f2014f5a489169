/*
 * Answers questions about the disc in a drive and erases it. Functions that take a device begin
 * with BeginDeviceCall, and a null driver from it ends the call with a failure value of that
 * function's own. The two CDRW functions forward to the general ones with speed 0.
 * VorxIsMediaErasable touches no drive and judges the given value alone.
 */
#include "core/devices/device_handle.h"
#include "core/discs/disc_cd_text.h"
#include "core/export_guard.h"
#include "core/operations/drive_operations.h"
#include "core/versions/medium_masks.h"
#include "vorx/devices.h"

using namespace vorx;

VORX_MEDIA_TYPE VorxGetCurrentMediumType(VORX_DEVICE_HANDLE device) {
  return GuardExport(VORX_MEDIA_NONE, [&]() -> VORX_MEDIA_TYPE {
    CDRDriver* driver = BeginDeviceCall(device);
    MediumTypes types;
    // The driver is tested first, so GetMediumTypes is not called on null. Any result but Ok reads
    // as no medium, so the caller cannot tell an empty drive from a failed question.
    if (driver == nullptr || driver->GetMediumTypes(types) != DriveError::Ok) {
      return VORX_MEDIA_NONE;
    }
    return ConvertMediumTypeToAPI(types.in_drive);
  });
}

int32_t VorxGetNumTracks(VORX_DEVICE_HANDLE device) {
  return GuardExport(-1, [&]() -> int32_t {
    CDRDriver* driver = BeginDeviceCall(device);
    const auto disc = driver != nullptr ? driver->GetDiscInfo(/*reread=*/true) : nullptr;
    // The answer -1 keeps a missing driver or missing disc information apart from a disc with 0
    // tracks.
    return disc != nullptr ? disc->GetTrackCount() : -1;
  });
}

VORX_CD_TEXT_INFO* VorxGetCDTextInfo(VORX_DEVICE_HANDLE device, uint32_t flags) {
  return GuardExport(nullptr, [&]() -> VORX_CD_TEXT_INFO* {
    CDRDriver* driver = BeginDeviceCall(device);
    if (driver == nullptr) return nullptr;
    // Only the bit for the other language is passed on; the rest of the flags are ignored.
    return DescribeDiscCdText(*driver, flags & VORX_CD_TEXT_OTHER_LANGUAGE).release();
  });
}

// Compares the whole value and does not test bit by bit, so it is meant for a single kind and not
// for a mask of several.
VORX_BOOL VorxIsMediaErasable(VORX_MEDIA_TYPE medium) {
  switch (medium) {
    case VORX_MEDIA_CDRW:
    case VORX_MEDIA_DVD_M_RW:
    case VORX_MEDIA_DVD_M_RW9:
    case VORX_MEDIA_DVD_P_RW:
    case VORX_MEDIA_DVD_RAM:
    case VORX_MEDIA_BD_RE:
    case VORX_MEDIA_BD_RE_DL:
    case VORX_MEDIA_BD_RE_TL:
    case VORX_MEDIA_BD_RE_QL:
    case 0x40u:  // these two name no kind that a drive reports
    case 0x80000000u: return true;
    default: return false;
  }
}

int32_t VorxGetDiscErasingTime(VORX_DEVICE_HANDLE device, int32_t mode, uint32_t speed) {
  return GuardExport(VORX_ERASE_TIME_NOT_READY, [&]() -> int32_t {
    // No driver answers "not erasable", while an exception answers "not ready" through the guard.
    if (BeginDeviceCall(device) == nullptr) return VORX_ERASE_TIME_NOT_ERASABLE;
    return GetDiscErasingTime(*FromHandle(device), static_cast<EraseMode>(mode), speed);
  });
}

int32_t VorxGetCDRWErasingTime(VORX_DEVICE_HANDLE device, int32_t mode) {
  return VorxGetDiscErasingTime(device, mode, 0);
}

int32_t VorxEraseDisc(VORX_DEVICE_HANDLE device, int32_t mode, uint32_t flags, uint32_t speed) {
  return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t {
    // This check must come first, because the handle is dereferenced right after it.
    if (BeginDeviceCall(device) == nullptr) return VORX_DEVICE_NOT_AVAILABLE;
    return EraseDisc(*FromHandle(device), static_cast<EraseMode>(mode), speed,
                     flags & VORX_ERASE_FLAG_EJECT);
  });
}

int32_t VorxEraseCDRW(VORX_DEVICE_HANDLE device, int32_t mode) {
  return VorxEraseDisc(device, mode, 0, 0);
}
