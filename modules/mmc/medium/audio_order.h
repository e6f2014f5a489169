// Which byte order a drive reads audio in.
#pragma once

#include <vector>

#include "modules/mmc/medium/sample_order.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {

// What a drive does it does for every disc, so the first disc whose music tells decides. A disc
// whose audio tells nothing (silence, noise, no audio) is asked only once while it stays in the
// drive.
class AudioOrder {
 public:
  // Whether the drive gives samples most significant byte first. Fails as the reading does.
  bool IsSwapped(Device& device);

 private:
  std::optional<bool> big_endian_;
  std::vector<uint32_t> silent_disc_;  // the track starts of the last disc that told nothing
};

}  // namespace vorx::mmc
