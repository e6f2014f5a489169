#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "fsaccess/stamp/cd_stamp.h"
#include "vorx/import.h"

using namespace vorx;

char* VorxGetCDStampHash(VORX_DEVICE_HANDLE device) {
  return GuardExport(nullptr, [&]() -> char* {
    CDRDriver* const drive = BeginDeviceCall(device);
    if (drive == nullptr) return nullptr;
    const std::optional<CCDStamp> stamp = CCDStamp::CreateFromDrive(*drive);
    if (!stamp || stamp->IsEmpty()) return nullptr;
    return VorxMemDupA(stamp->GetHash(), u"VorxGetCDStampHash");
  });
}
