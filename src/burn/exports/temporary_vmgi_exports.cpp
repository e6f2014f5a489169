/*
 * Passes the caller's IFO and VOB buffers and the volume names to FinalizeTemporaryVmgiMedium and
 * returns its result as a number. The variant with a single wide name derives the narrow one and
 * then calls the other.
 */
#include "burn/video_manager/temporary_vmgi_finalize.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "platform/code_page.h"
#include "vorx/video_recording.h"

using namespace vorx;

// Flags and results cross the interface as plain numbers without translation, so a public constant
// that drifts from its internal twin has to stop the build.
static_assert(VORX_TEMPVMGI_WRITE_MANAGER == kWriteTemporaryVmgi);
static_assert(VORX_TEMPVMGI_CLOSE_SESSION == kCloseSessionOnly);
static_assert(VORX_VR_WRITE_FAILED == static_cast<int32_t>(FinalizeResult::ShortWrite));

int32_t VorxTEMPVMGIServicesFinalizeMediumEx(VORX_DEVICE_HANDLE device,
                                             const VORX_PROGRESS* progress, uint32_t flags,
                                             const char* volume_name,
                                             const VORX_WCHAR* wide_volume_name, const void* ifo,
                                             uint64_t ifo_size, const void* vob,
                                             uint64_t vob_size) {
  // Null names become empty strings, while the buffers and sizes are handed on as they came.
  return GuardExport(VORX_VR_FAILED, [&] {
    return static_cast<int32_t>(FinalizeTemporaryVmgiMedium(
        FromHandle(device), progress, flags, volume_name ? volume_name : "",
        wide_volume_name ? wide_volume_name : u"",
        {.ifo = ifo, .ifo_size = ifo_size, .vob = vob, .vob_size = vob_size}));
  });
}

int32_t VorxTEMPVMGIServicesFinalizeMedium(VORX_DEVICE_HANDLE device, const VORX_PROGRESS* progress,
                                           uint32_t flags, const VORX_WCHAR* volume_name,
                                           const void* ifo, uint64_t ifo_size, const void* vob,
                                           uint64_t vob_size) {
  // This guard is needed besides the inner one, for the string conversions run before that begins.
  // Both strings outlive the call that takes their pointers.
  return GuardExport(VORX_VR_FAILED, [&] {
    const std::u16string wide = volume_name ? volume_name : u"";
    const std::string narrow = ConvertToNarrow(wide);
    return VorxTEMPVMGIServicesFinalizeMediumEx(device, progress, flags, narrow.c_str(),
                                                wide.c_str(), ifo, ifo_size, vob, vob_size);
  });
}
