#pragma once

#include "contracts/drive/drive_driver.h"
#include "vorx/block_access.h"

namespace vorx {

// A block writer's hold on its drive: the burn lock and the driver's recording, from their first
// use to the end of the object. Failures go to the error list.
class PacketRecording {
 public:
  explicit PacketRecording(CDRDriver& driver) : driver_(driver) {}
  ~PacketRecording();
  PacketRecording(const PacketRecording&) = delete;
  PacketRecording& operator=(const PacketRecording&) = delete;

  // Until this is called, Begin() only takes the lock. The unit is in blocks.
  void Allow(uint32_t unit) { unit_ = unit; }

  bool TakeBurnLock();
  FSResult Begin();
  bool Write(const uint8_t* data, uint64_t first_block, uint32_t count);
  // Puts what the drive still caches on the disc, where it can be read and counts for the next
  // writable blocks.
  bool EmptyDriveCache();
  // Whether that has failed. The drive says so only once, to whoever asks.
  bool HasCacheFailed() const { return cache_failed_; }
  void ClearCacheFailure() { cache_failed_ = false; }

 private:
  bool SetBurnLock(bool on);
  bool Check(DriveError error, int32_t line);

  CDRDriver& driver_;
  uint32_t unit_ = 0;
  bool locked_ = false;
  bool begun_ = false;
  bool cache_failed_ = false;
};

}  // namespace vorx
