// What a compilation intends to write, so that the burn can choose a mode and check the disc.
#pragma once

#include <vector>

#include "foundation/track_mode.h"
#include "support/media_type.h"

namespace vorx {

struct CWriteProposalSession {
  std::vector<TRACKMODE> track_modes;
};

struct CWriteProposal {
  DISC_MEDIA_TYPE media = DISC_MEDIA_TYPE::CD;
  int32_t mode_value = 0;    // 0 when the compilation can follow earlier sessions
  bool incremental = false;  // CCompilation::IsIncrementalWrite()
  std::vector<CWriteProposalSession> sessions;
};

}  // namespace vorx
