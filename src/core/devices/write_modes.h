// The recording modes that some recorders offer beside plain track-at-once and disc-at-once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "contracts/burn/transfer.h"

namespace vorx {

struct SpecialWriteMode {
  enum Trait : uint32_t {
    kHasSpeed = 0x01,  // without it the burn reports its passes as the image recorder's
    kDiscAtOnce = 0x02,
    kFlag2 = 0x04,  // the engine gives this and the next no meaning
    kFlag3 = 0x08,
    kSeveralRecorders = 0x10,  // may write with several at once
    kAlwaysOffered = 0x20,
  };

  bool Has(Trait trait) const { return (traits & trait) != 0; }
  bool AllowsSeveralSessions() const { return (conditions & 1) != 0; }

  WriteMode id;
  WriteMode base;  // the plain mode, or the middle level, that it varies
  std::string_view name;
  std::optional<DriveProperty> test;     // non-zero on a drive that has the mode
  std::optional<DriveProperty> control;  // set to `level` to switch it on
  int32_t level;
  uint32_t traits;
  std::optional<DriveProperty> speeds;  // the mode's own list
  int32_t conditions;                   // bits
};

std::span<const SpecialWriteMode> GetSpecialWriteModes();

// The mode's row. The plain modes have rows of their own, and an unknown id counts as disc-at-once.
SpecialWriteMode GetSpecialWriteMode(WriteMode mode);

// Single columns of that row.
inline WriteMode GetSpecialWriteModeBase(WriteMode mode) { return GetSpecialWriteMode(mode).base; }
inline std::string_view GetSpecialWriteModeName(WriteMode mode) {
  return GetSpecialWriteMode(mode).name;
}
std::u16string GetSpecialWriteModeNameW(WriteMode mode);
inline std::optional<DriveProperty> GetSpecialWriteModeTestProperty(WriteMode mode) {
  return GetSpecialWriteMode(mode).test;
}
inline bool IsSpecialWriteModeDAO(WriteMode mode) {
  return GetSpecialWriteMode(mode).Has(SpecialWriteMode::kDiscAtOnce);
}
inline std::optional<DriveProperty> GetSpecialWriteModeAuxProperty(WriteMode mode) {
  return GetSpecialWriteMode(mode).speeds;
}

// The media that the mode can write.
DISC_MEDIA_TYPE GetSpecialWriteModeMedia(WriteMode mode);

// False for the plain modes, and without a driver.
bool IsSpecialWriteModeSupported(CDRDriver* driver, WriteMode mode);
bool IsSpecialWriteModeAvailable(CDRDriver* driver, WriteMode mode);
// Whether the drive can simulate; true without one.
bool HasSpecialWriteModeTest(CDRDriver* driver);

// Leaves every special mode, then switches this one on or off. ModeNotSupported when the drive
// lacks it; a plain mode always succeeds.
DriveError ApplySpecialWriteMode(CDRDriver* driver, WriteMode mode, bool enable);

// The variant of `mode` at that level that writes the same way; `mode` itself when there is none.
WriteMode NormalizeSpecialWriteMode(WriteMode mode, int32_t level);
// The first variant at that level; the plain mode when there is none.
WriteMode FindSpecialWriteModeByLevel(WriteMode mode, int32_t level);

}  // namespace vorx
