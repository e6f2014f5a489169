// Where a session of a CD written at once puts its tracks, pauses and index marks, and the cue
// sheet and sub-channels that tell the drive and the disc's readers.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "contracts/drive/drive_records.h"
#include "formats/cd/cue_sheet.h"
#include "formats/cd/lead_in_q.h"
#include "formats/cd/sub_channel.h"

namespace vorx::mmc {

// Whether a track of that mode can be written on a CD at once, and the form of its blocks in the
// cue sheet (cue_sheet.h): what the host sends of each.
bool IsAtOnceCdMode(TRACKMODE mode);
std::optional<uint8_t> AtOnceDataForm(TRACKMODE mode);
// Whether the host's blocks of that mode carry the R to W channels behind their samples (2352 + 96
// bytes, P to W as on the disc, of which the six low bits count). Such a track is written raw only.
bool HasHostRwChannels(TRACKMODE mode);

struct TrackLayout {
  int32_t pause_start = 0;            // index 0; the start when there is no pause
  int32_t start = 0;                  // index 1
  int32_t end = 0;                    // behind the track, padded to the shortest length a CD allows
  std::vector<int32_t> index_starts;  // 2 and on
  uint8_t control = 0;                // the Q channel's four bits
};

struct CdLayout {
  std::vector<TrackLayout> tracks;
  int32_t lead_out = 0;
};

// The first track's pause begins in front of block 0, where a CD's first track must; the others
// follow one another. Fails with InvalidParameter for a plan that a CD cannot record: more than 99
// tracks, a first pause below 150 blocks, index marks out of order or more than 98, a malformed
// ISRC or catalogue number, a mode that is not written at once.
CdLayout LayOutCd(const SessionPlan& plan);

// With the catalogue number and the ISRCs, and with CD-TEXT in the lead-in when the plan has it.
std::vector<cd::CueSheetEntry> MakeCueSheet(const SessionPlan& plan, const CdLayout& layout);

// The 96 bytes of the sub-channels P to W as a disc records them, for every block from the start of
// the lead-in to the end of the lead-out: the table of contents and the CD-TEXT in the lead-in, and
// the positions, index marks, catalogue number and ISRCs after it.
class SubChannelMaker {
 public:
  // The lead-in begins at `lead_in_start`, a block before -150.
  SubChannelMaker(const SessionPlan& plan, const CdLayout& layout, int32_t lead_in_start);

  std::array<uint8_t, cd::kSubChannelSize> At(int32_t block) const;

 private:
  void AddLeadInQ(std::array<uint8_t, cd::kSubChannelSize>& packed, int32_t block) const;
  void AddProgramQ(std::array<uint8_t, cd::kSubChannelSize>& packed, int32_t block) const;
  void AddRw(std::array<uint8_t, cd::kSubChannelSize>& raw, int32_t block) const;

  const SessionPlan& plan_;
  const CdLayout& layout_;
  const int32_t lead_in_start_;
  std::vector<cd::LeadInQ> toc_;  // the items that the lead-in repeats
  std::vector<std::array<uint8_t, 18>> packs_;
};

// Blocks behind the last track that a first session's lead-out takes.
inline constexpr int32_t kLeadOutBlocks = 6750;

}  // namespace vorx::mmc
