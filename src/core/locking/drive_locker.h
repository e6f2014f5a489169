#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>

#include "contracts/drive/drive_driver.h"
#include "contracts/drive/drive_lock_service.h"
#include "core/devices/drive_names.h"
#include "foundation/time/stopwatch.h"
#include "platform/module.h"

namespace vorx {

class CAPMWinThread;

// Bits of CDriveLocker::GetLockFlags().
namespace lock_flag {
inline constexpr uint32_t kDrive = 0x10;
inline constexpr uint32_t kBurn = 0x20;
}  // namespace lock_flag

// Keeps other programs off the drives that this process uses; CVorxGlobal::GetDriveLocker() has the
// one instance. Most code wants the scope objects of lock_helpers.h instead. Any thread may call
// it.
//
// Locking succeeds without effect for the image recorder, for a drive without a letter, and when
// the locking module is missing.
class CDriveLocker {
 public:
  CDriveLocker();
  ~CDriveLocker();

  // 0 for A; -1 when it has none. The answer is kept for a few seconds.
  int32_t GetDriveLetterIndex(DeviceAddress address);

  // The drive lock. It nests: the drive is free again when every taker has released it.
  DriveLockResult Lock(CDRDriver& driver, bool on);
  // The application's share of the drive lock. It does not nest, and releasing it never takes the
  // drive from a burn.
  DriveLockResult LockForCaller(CDRDriver& driver, bool on);
  // The service's burn lock. It does not nest: a second taker gets AlreadyHeld.
  DriveLockResult LockForBurn(CDRDriver& driver, bool on);
  // Marks the drive as burning, for as long as any taker remains. While any drive is so marked, the
  // system is asked neither to sleep nor to end the session.
  DriveLockResult SetBurnLock(CDRDriver& driver, bool on);
  // Keeps the system from reacting to a new medium.
  DriveLockResult SetMCNLock(CDRDriver& driver, bool on);
  // The application's shares of those two; only the first nests. Neither the application nor a burn
  // can release what the other holds.
  DriveLockResult SetBurnLockForCaller(CDRDriver& driver, bool on);
  DriveLockResult SetMCNLockForCaller(CDRDriver& driver, bool on);

  uint32_t GetLockFlags(CDRDriver& driver);
  // Who had the drive when a lock was last refused.
  DriveLockHolder GetHolder(CDRDriver& driver);
  // By either LockForBurn() or SetBurnLock().
  bool IsAnyDriveBurnLocked();

  // Opens the tray, unless another program holds the drive. False when it stays shut.
  bool CheckDriveAvailable(CDRDriver& driver);
  // The same; the flag is taken for callers that pass one and changes nothing.
  bool CheckDriveAvailableEx(CDRDriver& driver, bool /*flag*/) {
    return CheckDriveAvailable(driver);
  }

  // Drops what is known of the drive with that letter, or of all drives. Held locks stay. False
  // when there was no such drive.
  bool ForgetDrives(std::optional<int32_t> letter_index = std::nullopt);

  // A block of bytes that the service keeps for this client.
  DriveLockResult SupplyDriveData(uint32_t id, std::span<const uint8_t> data);
  DriveLockResult QueryDriveData(uint32_t id, std::span<uint8_t> buffer, uint32_t& size);

  // Values that the application gives this process's locks; 0 gives none. The library keeps them
  // and reads none of them.
  void AddClientValue(uint32_t value);
  std::set<uint32_t> GetClientValues() const;

  // Told when the library stops, before its drives go. The locks stay until the locker ends, which
  // comes after the drives.
  void OnShutdown() {}

  // Counts the scope objects that share one switch of a driver, so that an inner one does not undo
  // an outer one. LeaveScope() is true for the last to leave.
  void EnterScope(CDRDriver& driver, DriveProperty shared_switch);
  bool LeaveScope(CDRDriver& driver, DriveProperty shared_switch);
  bool IsInScope(CDRDriver& driver, DriveProperty shared_switch);

 private:
  struct Record {
    bool IsBurning() const { return service_burn_lock || burn_locks > 0; }

    int32_t letter_index;
    std::optional<CStopwatch> letter_age;  // none when the letter must be looked up again
    int32_t drive_locks = 0;
    int32_t burn_locks = 0;
    bool service_burn_lock = false;
    bool caller_lock = false;  // one of `drive_locks`
    DriveLockHolder holder;
  };

  Record* FindOrCreateRecord(DeviceAddress address);
  DriveLockResult CallService(DeviceAddress address, Record& record, DriveLockKind kind, bool on);
  DriveLockResult CountDriveLock(DeviceAddress address, Record& record, bool on);
  bool CountBurnLock(DeviceAddress address, bool on);
  DriveLockResult SwitchBurnLock(CDRDriver& driver, bool on);
  bool HasBurnLocks();
  void EnableKeepAliveThread(bool on);

  platform::Module module_;
  std::unique_ptr<IDriveLockService> service_;

  std::mutex burn_lock_mutex_;  // held while the driver is told; taken before `mutex_`
  std::mutex mutex_;            // never held during a call to a driver
  std::map<DeviceAddress, Record> records_;
  std::map<std::pair<CDRDriver*, DriveProperty>, int32_t> scopes_;
  std::set<CDRDriver*> caller_mcn_locks_;  // each is one of `scopes_`

  mutable std::mutex client_values_mutex_;
  std::set<uint32_t> client_values_;

  // Under `burn_lock_mutex_`.
  std::map<DeviceAddress, int32_t> caller_burn_locks_;  // among the records' `burn_locks`
  std::unique_ptr<CAPMWinThread> keep_alive_;           // its thread takes `mutex_`
};

}  // namespace vorx
