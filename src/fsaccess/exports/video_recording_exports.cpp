#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "fsaccess/discservices/dvd_plus_vr.h"
#include "fsaccess/discservices/temporary_vmgi.h"
#include "fsaccess/discservices/video_recording_close.h"
#include "vorx/video_recording.h"

using namespace vorx;

namespace {

int32_t Answer(bool ok) { return ok ? VORX_VR_OK : VORX_VR_FAILED; }

}  // namespace

int32_t VorxDVDPRVRPrepareMedium(VORX_DEVICE_HANDLE device) {
  return GuardExport(VORX_VR_FAILED,
                     [&] { return Answer(PrepareVideoRecordingMedium(FromHandle(device))); });
}

int32_t VorxDVDPRVRFixateVideoSession(VORX_DEVICE_HANDLE device, void* context) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return Answer(context && FixateVideoSession(FromHandle(device), /*finalize=*/true));
  });
}

int32_t VorxDVDPRVRFixateVideoSessionNoHCB(VORX_DEVICE_HANDLE device, void* context) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return Answer(context && FixateVideoSession(FromHandle(device), /*finalize=*/false));
  });
}

uint32_t VorxDVDPRVRGetNumVideoRecordings(VORX_DEVICE_HANDLE device, void* context) {
  return GuardExport(0u, [&] { return context ? CountVideoRecordings(FromHandle(device)) : 0u; });
}

int32_t VorxDVDPRVRRestoreVideoRecording(VORX_DEVICE_HANDLE device, void* context,
                                         uint32_t recording) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return Answer(context && RestoreVideoRecording(FromHandle(device), recording));
  });
}

int32_t VorxDVDMRWVRFinalizeDisc(VORX_DEVICE_HANDLE device, int32_t finalize,
                                 VORX_VR_PROGRESS_CALLBACK callback, intptr_t user) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return Answer(FinalizeVideoRecordingDisc(FromHandle(device), finalize != 0, callback, user));
  });
}

int32_t VorxDVDMRWVRIsDiscFinalized(VORX_DEVICE_HANDLE device) {
  return GuardExport(0, [&] { return IsVideoRecordingDiscFinalized(FromHandle(device)) ? 1 : 0; });
}

int32_t VorxSetHDDVDVRMode() {
  return GuardExport(0, [] { return SelectHdDvdVideoRecording(), 1; });
}

int32_t VorxTEMPVMGIServicesPrepareMedium(VORX_DEVICE_HANDLE device,
                                          const VORX_PROGRESS* progress) {
  return GuardExport(VORX_VR_FAILED, [&] {
    return Answer(PrepareTemporaryVmgiMedium(FromHandle(device), progress));
  });
}

int32_t VorxTEMPVMGIServicesUnfinalizeMedium(VORX_DEVICE_HANDLE device) {
  return GuardExport(VORX_VR_FAILED,
                     [&] { return Answer(UnfinalizeTemporaryVmgiMedium(FromHandle(device))); });
}
