#include "core/notifications/polling_thread.h"

#include "core/api/vorx_api.h"
#include "core/export_guard.h"
#include "support/errors/error_list.h"

namespace vorx {

bool IsDriveBusy(CDRDriver* driver) {
  if (driver == nullptr) return false;
  CDriveLocker& locker = GetVorxAPI().GetDriveLocker();
  const DriveLockResult result = locker.Lock(*driver, true);
  if (result == DriveLockResult::Ok) locker.Lock(*driver, false);
  return result == DriveLockResult::HeldByOther || driver->GetProperty(DriveProperty::Busy) == 1;
}

CAPINotifyPollingThread::CAPINotifyPollingThread(std::function<void()> poll)
    : poll_(std::move(poll)), thread_(u"CAPINotifyPollingThread", [this] { Run(); }) {}

void CAPINotifyPollingThread::Run() {
  while (!stop_.IsSet()) {
    {
      const ScopedErrorRollback quiet;
      GuardExport(poll_);
    }
    if (stop_.Wait(kInterval)) return;
  }
}

}  // namespace vorx
