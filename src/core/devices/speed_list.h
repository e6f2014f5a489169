// The speeds that a drive offers for the media of its filter.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "contracts/burn/transfer.h"
#include "core/devices/recorder_info.h"
#include "core/devices/speeds.h"

namespace vorx {

enum class SpeedKind : int32_t { Read = 1, Write = 10 };

struct SpeedEntry {
  int32_t speed;
  int32_t base_speed;
  SpeedKind kind;
};

// No speed stands in it twice.
struct MediumCapabilitySet {
  // The entries of `b` whose speed is also in `a`.
  static MediumCapabilitySet Intersect(const MediumCapabilitySet& a, const MediumCapabilitySet& b);

  bool Contains(int32_t speed) const;
  void AddUnique(const SpeedEntry& entry);
  // Those that stand for "as fast as possible".
  void RemoveMaximumEntries();
  // The slowest first.
  void Sort();

  std::vector<SpeedEntry> entries;
  DISC_MEDIA_TYPE medium_filter = ~DISC_MEDIA_TYPE::NONE;
  bool filled = false;
};

// These add to `list` and sort it. With `set_valid`, the driver's filter is first set to the disc
// in the drive. A recorder that names no write speed gets the usual ones of the medium, and
// kMaxSpeed. The image recorder has no speeds.
void BuildWriteSpeedList(MediumCapabilitySet& list, CDRDriver* driver,
                         WriteMode mode = WriteMode::TrackAtOnce, bool set_valid = false);
void BuildReadSpeedList(MediumCapabilitySet& list, CDRDriver* driver, bool set_valid = false);

// The speeds of all recorders whose disc passes the list's filter.
void BuildWriteSpeedListForRecorders(MediumCapabilitySet& list,
                                     std::span<CRecorderInfo* const> recorders, bool set_valid);

}  // namespace vorx
