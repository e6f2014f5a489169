#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "support/threads/clock.h"

namespace vorx {

// One recorder during a burn. Destroying it releases the locks that it holds.
class CRecorderStatus {
 public:
  // Throws BurnCDEx_t, after an error entry, when the recorder is null or cannot be connected.
  explicit CRecorderStatus(CRecorderInfo* recorder);
  // Drives the recorder through `driver`, which stands in front of the recorder's own.
  CRecorderStatus(CRecorderInfo* recorder, CDRDriver& driver);
  ~CRecorderStatus();
  CRecorderStatus(const CRecorderStatus&) = delete;
  CRecorderStatus& operator=(const CRecorderStatus&) = delete;

  CRecorderInfo& recorder() const { return recorder_; }
  CDRDriver& driver() const { return driver_; }
  bool IsImageRecorder() const { return recorder_.host() < 0; }

  // These two put a failure on the error list. Locking is tried twice.
  bool LockMedium(bool prevent_removal);
  bool EjectForReload();

  // Reads `disc_info` anew; false when there is none.
  bool RefreshDiscInfo();

  // Polls until the drive is ready, is known to be empty or gone, or the time is up.
  void WaitUntilReady(Milliseconds limit);

  std::u16string name;
  bool eject_mark = false;  // for CRecArray::EjectMarked()
  bool participates = true;
  int32_t next_writable_address = -1;  // of the disc that the wait accepted
  std::unique_ptr<CTrackInfo> disc_info;

 private:
  friend class CRecArray;

  bool Succeeded(DriveError error, int32_t source_line);

  CRecorderInfo& recorder_;
  CDRDriver& driver_;
  std::unique_ptr<DrvLockHelper> drive_lock_;
  std::unique_ptr<MCNLockHelper> mcn_lock_;
};

// Asks whether the drive is ready, and leaves nothing on the error list.
DriveError TestUnitReadyQuietly(CDRDriver& driver);

}  // namespace vorx
