// The machine-wide locks that keep two programs from driving one drive: keldrivelock.dll.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "support/scsi/drive_lock_file.h"

namespace vorx {

// A client may hold both kinds on a drive. Either of them bars every other client from both.
enum class DriveLockKind : int32_t { Drive = 2, Burn = 3 };

enum class DriveLockResult : int32_t {
  Ok = 0,
  InvalidArgument = 10,
  Failed = 15,  // also: there is no such drive
  NoData = 30,
  HeldByOther = 5020,
  NotLocked = 5030,
  AlreadyHeld = 5040,  // by this client; locks are not counted
};

class IDriveDataRetriever {
 public:
  virtual ~IDriveDataRetriever() = default;

  // Copies as much of the block as fits and stores that number in `size`; without a buffer it
  // stores the block's size. NoData for an id that is not its own, InvalidArgument without `size`.
  virtual DriveLockResult GetData(uint32_t id, void* buffer, uint32_t buffer_size,
                                  uint32_t* size) = 0;
};

// One client of the service. Any thread may call it, and release what another thread locked. Its
// locks end when it is deleted or its process dies.
class IDriveLockService {
 public:
  virtual ~IDriveLockService() = default;

  // Never waits. `device` is "CdRom" and a number. `holder`, which may be null, is filled with
  // HeldByOther and emptied otherwise.
  virtual DriveLockResult Lock(std::string_view device, DriveLockKind kind,
                               DriveLockHolder* holder) = 0;
  virtual DriveLockResult Unlock(std::string_view device, DriveLockKind kind) = 0;

  // Keeps a copy of the retriever's block `id` for this client, and hands it out again.
  virtual DriveLockResult SupplyData(uint32_t id, IDriveDataRetriever& retriever) = 0;
  virtual DriveLockResult GetDataObject(uint32_t id,
                                        std::unique_ptr<IDriveDataRetriever>& object) = 0;
};

// The module's entry point. It answers Ok and a new client, which the caller deletes before it
// frees the module.
inline constexpr char kDriveLockerInitName[] = "DriveLockerInit";
inline constexpr uint32_t kDriveLockVersion = 1;
using DriveLockerInitFunction = DriveLockResult(const char* client_name, uint32_t version,
                                                IDriveLockService** service);

}  // namespace vorx
