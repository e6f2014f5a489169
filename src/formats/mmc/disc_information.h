// READ DISC INFORMATION's standard answer (MMC-6 6.22.3.1).
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct DiscInformation {
  enum class Status : uint8_t { Empty = 0, Appendable = 1, Finalized = 2, RandomAccess = 3 };
  enum class SessionState : uint8_t { Empty = 0, Incomplete = 1, Damaged = 2, Complete = 3 };
  enum class BackgroundFormat : uint8_t { None = 0, Suspended = 1, Running = 2, Complete = 3 };

  bool erasable = false;
  SessionState last_session = SessionState::Empty;
  Status status = Status::Empty;
  uint16_t first_track = 0;
  uint16_t sessions = 0;
  uint16_t first_track_of_last_session = 0;
  uint16_t last_track = 0;  // on an appendable disc, the open-ended one
  bool unrestricted_use = false;
  BackgroundFormat background_format = BackgroundFormat::None;
  uint8_t disc_type = 0;  // the disc-type byte of a CD's first session
  uint32_t disc_id = 0;
  // {0, minutes, seconds, frames} each, or all 0xFF once nothing can be appended.
  std::array<uint8_t, 4> lead_in_start{};
  std::array<uint8_t, 4> last_lead_out_start{};

  // Nothing for an answer shorter than the fields up to the last track's number.
  static std::optional<DiscInformation> Parse(ByteView answer);
  Bytes Write() const;
};

}  // namespace vorx::mmc
