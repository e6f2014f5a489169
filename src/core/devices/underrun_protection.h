// What drives call their protection against buffer underruns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "contracts/drive/drive_driver.h"

namespace vorx {

inline constexpr std::string_view kDefaultProtectionName = "Buffer underrun protection";

// Empty for the technology 0, which is none.
std::string_view GetBufferUnderrunProtectionName(int32_t technology);

// The drive's own name for the technology where it has one, else the name above.
std::u16string GetDriveProtectionNameById(CDRDriver& driver, int32_t technology);

class CBufferUnderrunQuery {
 public:
  explicit CBufferUnderrunQuery(CDRDriver& driver) : driver_(driver) {}

  // Whether the drive has a protection that can be switched on.
  bool IsProtectionAvailable() const;
  // Empty when it has none.
  std::u16string GetDriveProtectionName() const;

 private:
  CDRDriver& driver_;
};

}  // namespace vorx
