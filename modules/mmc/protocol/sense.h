#pragma once

#include "contracts/drive/drive_error.h"
#include "formats/mmc/sense.h"

namespace vorx::mmc {

struct Sense {
  // Zeros from sense data in a format that is not known.
  static Sense Parse(ByteView data);

  bool IsUnitAttention() const;
  // The drive's buffer is full, or it is still emptying it.
  bool IsLongWriteInProgress() const;
  // The drive waits to be started, which no amount of waiting replaces.
  bool IsInitializingCommandRequired() const;
  // Ok when the drive recovered; BecomingReady for everything that waiting cures.
  DriveError ToError() const;

  uint8_t key = 0;
  uint8_t code = 0;
  uint8_t qualifier = 0;
};

}  // namespace vorx::mmc
