#pragma once

#include <memory>
#include <vector>

#include "contracts/progress.h"
#include "core/recorders/recorder_status.h"

namespace vorx {

// The recorders of one burn, and what is done to all of them at once.
class CRecArray {
 public:
  // Throws as CRecorderStatus does.
  CRecorderStatus& Add(CRecorderInfo* recorder);
  CRecorderStatus& Add(CRecorderInfo* recorder, CDRDriver& driver);
  void RemoveAt(size_t index) { statuses_.erase(statuses_.begin() + index); }

  size_t size() const { return statuses_.size(); }
  bool empty() const { return statuses_.empty(); }
  CRecorderStatus& operator[](size_t index) const { return *statuses_.at(index); }
  // Of pointers: `for (const auto& status : recorders) status->driver()`.
  auto begin() const { return statuses_.begin(); }
  auto end() const { return statuses_.end(); }

  // Tries for a second for each drive that another program holds, and then goes on without it.
  void LockDrives(bool take);
  void LockMCN(bool take);
  // Replaces the drive locks by ones that also shut the tray and mark the drive as burning. Answers
  // for how many recorders that failed.
  int32_t LockTrays();
  // Releases the drives altogether.
  void UnlockTrays(bool eject_on_unlock);

  void MarkAllForEject();
  // Opens the trays of the marked recorders that take part; with `check_readiness`, those of all
  // that hold no usable disc instead. `direct` passes the drive locker by.
  void EjectMarked(bool check_readiness, bool immediate, bool direct);

  // Null detaches.
  void AttachProgress(CProgress* progress);

  // Whether every recorder goes on by itself after a buffer underrun.
  bool AllRecordersBufferProtected() const;
  bool AnyRecorderLastErrorIs(DriveError error) const;
  // The underruns bridged, by the recorders before the first that does not count them.
  int32_t MaxRecorderCounter() const;
  void ResetRecorderCounters();

  // False also for an index beyond the list.
  bool IsNameUnique(size_t index) const;

 private:
  std::vector<CDRDriver*> CountingDrivers() const;

  std::vector<std::unique_ptr<CRecorderStatus>> statuses_;
};

}  // namespace vorx
