// What a CD's layout says of its blocks: their track and index, their sub-channels, and the disc
// as a cue sheet file for outside readers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/cd/address.h"
#include "formats/cd/cd_text.h"
#include "formats/cd/sub_channel.h"
#include "tests/support/simulated_drive/device/store.h"

namespace vorx::test {

inline constexpr uint32_t kCdPreGap = 150;  // blocks, the least in front of a track
// Where the lead-in of a blank disc begins, as the ATIP and READ DISC INFORMATION give it.
inline constexpr std::array<uint8_t, 3> kLeadInStartTime = {97, 26, 66};
inline constexpr int32_t kLeadInStart =  // -11634
    (kLeadInStartTime[0] * 60 + kLeadInStartTime[1]) * cd::kFramesPerSecond + kLeadInStartTime[2] -
    100 * 60 * cd::kFramesPerSecond - cd::kPauseFrames;
inline constexpr uint8_t kLeadOutTrack = 0xAA;

struct CdPosition {
  uint32_t track_index = 0;  // in the disc's tracks
  uint8_t index = 1;
  uint32_t track_frames = 0;  // from the track's start, or to it in its pause
};

// Nothing for a block outside every track and its pause.
std::optional<CdPosition> PositionOf(const Disc& disc, int32_t block);

// The Q channel of a block, with a position or, now and then, the catalogue number or the ISRC.
std::array<uint8_t, cd::SubChannelQ::kSize> QOf(const Disc& disc, int32_t block);
// P to W as on the disc: a bit of each channel in each byte, P the highest.
std::array<uint8_t, cd::kSubChannelSize> RawSubChannelOf(const Disc& disc, int32_t block);

// The Q channel of the first session's lead-in: the table of contents, each point three times
// in turn. For a disc whose first session is closed.
std::array<uint8_t, cd::SubChannelQ::kSize> LeadInQOf(const Disc& disc, int32_t block);

std::optional<std::string> CatalogNumberOf(const Disc& disc);
std::optional<std::string> IsrcOf(const Track& track);

// The packs kept in FILE.cdt.
std::vector<cd::PackBytes> CdTextPacks(const DiscFiles& files, const Disc& disc);
void KeepCdTextPacks(const DiscFiles& files, Disc& disc, std::span<const cd::PackBytes> packs);

// Writes FILE.cue for the tracks of closed sessions; removes it while there are none.
void WriteCueFile(const Disc& disc, const DiscFiles& files);

}  // namespace vorx::test
