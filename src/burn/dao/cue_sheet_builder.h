// Prepares a disc-at-once write from a chain of tracks: what a recorder accepts of their modes,
// and the cue sheet and layout record of a session.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "contracts/compilation/layout_records.h"
#include "contracts/compilation/transfer_item.h"

namespace vorx {

class CDRDriver;

// Turns each track's mode into one that the recorder writes, disc-at-once or track-at-once, and
// with `check_pauses` gives it back to the track and checks its pause. At most `max_tracks`
// tracks, all for a negative count. False when the recorder refuses one or a track does not keep
// what it was given.
bool CheckTrackCapabilities(CTransferItem* first, CDRDriver* driver, bool for_dao,
                            bool check_pauses, int32_t max_tracks);

struct DaoLayoutRequest {
  std::string_view catalog_number;  // up to 13 characters
  DISC_TOC_TYPE toc_type = DISC_TOC_TYPE::CdRom;
  bool finalize = false;
  int32_t start_address = 0;
  DISC_MEDIA_TYPE media{};
};

// Lays the tracks out as a session after those that `cues` and `record` already hold, and tells
// each track its number and its address. False, changing nothing, when the session would have
// more tracks than the record holds or a track more indexes than its description.
bool BuildDAOLayout(CTransferItem* first, const DaoLayoutRequest& request, DaoInfoRecord& record,
                    std::vector<DaoLayoutInfo>& cues, int64_t* length);

}  // namespace vorx
