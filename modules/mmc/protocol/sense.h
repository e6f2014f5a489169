#pragma once

#include "contracts/drive/drive_error.h"
#include "foundation/bytes/byte_view.h"

namespace vorx::mmc {

struct Sense {
  // From sense data in the fixed or the descriptor format (SPC-4 4.5); zeros from any other.
  static Sense Parse(ByteView data);

  bool IsUnitAttention() const;
  // The drive's buffer is full, or it is still emptying it.
  bool IsLongWriteInProgress() const;
  // Ok when the drive recovered; BecomingReady for everything that waiting cures.
  DriveError ToError() const;

  uint8_t key = 0;
  uint8_t code = 0;
  uint8_t qualifier = 0;
};

}  // namespace vorx::mmc
