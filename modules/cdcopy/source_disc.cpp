/*
 * Builds a picture of the source disc for the copy. The track list comes from the drive's disc
 * information; for a CD, pauses and index marks are then located in the Q sub-channel, and the
 * identifying codes are read. Missing disc information or an empty list ends the analysis with an
 * error entry, while codes that cannot be read just stay empty. The result can also be turned into
 * lines of text.
 */
#include "modules/cdcopy/source_disc.h"

#include <algorithm>
#include <array>

#include "formats/cd/sub_channel.h"
#include "platform/format.h"
#include "platform/unicode.h"
#include "support/errors/disc_copy_error.h"
#include "support/errors/error_list.h"

namespace vorx::cdcopy {
namespace {

constexpr std::u16string_view kSource = u"CopyEngine";
constexpr uint32_t kRawBlockSize = 2352;
constexpr size_t kQSize = 16;  // SubChannelMode::Q behind each block
constexpr uint32_t kStandardPause = kStandardPauseBlocks;
constexpr int32_t kMostIndexes = 99;

// The Q channel of one block; none where it cannot be read or does not say where it is.
std::optional<cd::SubChannelQ> QOf(CDRDriver& driver, int32_t block) {
  std::array<uint8_t, kRawBlockSize + kQSize> sector{};
  const ScopedErrorRollback quiet;
  if (driver.ReadCd(sector.data(), block, 1, SubChannelMode::Q) != DriveError::Ok) {
    return std::nullopt;
  }
  // The Q bytes follow the 2352 bytes of the block itself; only the first kSize of the 16 are
  // parsed.
  return cd::SubChannelQ::Parse(ByteView(sector.data() + kRawBlockSize, cd::SubChannelQ::kSize));
}

// The first block of [first, end) for which `reached` holds, if it holds from there on.
template <typename Predicate>
std::optional<int32_t> FirstWhere(int32_t first, int32_t end, Predicate reached) {
  // Halves the range, so a boundary costs few slow reads. For [10, 18) with 13 as the first hit it
  // probes 14, 12 and 13 and returns 13. If nothing holds, or the range is empty, low ends at end
  // and the result is none.
  int32_t low = first;
  int32_t high = end;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (reached(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low < end ? std::optional(low) : std::nullopt;
}

// The pause of an audio track behind the track before it in its session: the blocks whose Q
// channel names this track before its index 1.
uint32_t FindPregap(CDRDriver& driver, const SourceTrack& track, int32_t previous_start) {
  const auto names_track = [&](int32_t block) {
    const auto q = QOf(driver, block);
    // A block whose Q cannot be read counts as not reached, which moves the search to later
    // blocks.
    return q && q->track == track.number;
  };
  // With a start of 20000 and 19850 as the first block that names the track, the pause is 150
  // blocks.
  const std::optional<int32_t> first = FirstWhere(previous_start + 1, track.start, names_track);
  return first ? static_cast<uint32_t>(track.start - *first) : 0;
}

// Where indexes 2 and later begin: the index number only ever grows within a track.
std::vector<int32_t> FindIndexStarts(CDRDriver& driver, const SourceTrack& track) {
  std::vector<int32_t> starts;
  // The track's first block belongs to index 1, so index 2 can begin one block later at the
  // earliest.
  int32_t from = track.start + 1;
  const int32_t end = track.start + track.blocks;
  for (int32_t index = 2; index <= kMostIndexes && from < end; ++index) {
    const auto reached = [&](int32_t block) {
      const auto q = QOf(driver, block);
      // At least, not equal: while index 2 is sought, blocks of index 3 must count as reached too,
      // or the halving would go the wrong way.
      return q && q->track == track.number && q->index >= index;
    };
    const std::optional<int32_t> start = FirstWhere(from, end, reached);
    if (!start) break;
    starts.push_back(*start);
    from = *start + 1;
  }
  return starts;
}

std::vector<SourceTrack> ListTracks(const CTrackInfo& info, bool is_cd) {
  std::vector<SourceTrack> tracks;
  for (int32_t i = 0; i < info.GetTrackCount(); ++i) {
    // Only a CD's tracks are measured by their readable length; other media use the full track
    // size.
    const int32_t length = is_cd ? info.GetReadableLength(i) : info.GetTrackBlocks(i);
    if (length <= 0) continue;  // an empty or reserved track holds nothing to copy
    tracks.push_back({.number = info.GetTrackNumber(i),
                      .session = std::max(info.GetTrackSession(i), 1),
                      .start = info.GetTrackStart(i),
                      .blocks = length,
                      .mode = info.GetTrackMode(i),
                      .control = info.GetTrackControl(i)});
  }
  return tracks;
}

// A CD's audio pauses and index marks, and where each track of a session ends: at the next one's
// pause.
void FindCdLayout(CDRDriver& driver, std::vector<SourceTrack>& tracks, bool with_index_marks) {
  for (size_t i = 0; i < tracks.size(); ++i) {
    SourceTrack& track = tracks[i];
    const bool follows = i > 0 && tracks[i - 1].session == track.session;
    // The standard pause stands for a session's first track, for data tracks and when index marks
    // are not wanted; only the other tracks are probed.
    track.pregap = kStandardPause;
    if (follows && track.is_audio() && with_index_marks) {
      track.pregap = FindPregap(driver, track, tracks[i - 1].start);
    }
    if (follows) {
      SourceTrack& previous = tracks[i - 1];
      // The previous track gives up the blocks of this one's pause: from 0 with 20000 blocks,
      // before a track at 20000 with a pause of 200, it keeps 19800. A length that is already
      // shorter stays.
      previous.blocks = std::min(previous.blocks,
                                 track.start - static_cast<int32_t>(track.pregap) - previous.start);
    }
  }
  if (!with_index_marks) return;
  // A second pass, because the search for indexes needs each track's final length: blocks of the
  // next track's pause carry another track number and would mislead it.
  for (SourceTrack& track : tracks) {
    if (track.is_audio()) track.index_starts = FindIndexStarts(driver, track);
  }
}

void ReadCdCodes(CDRDriver& driver, SourceDisc& disc, const CopyOptions& options) {
  // Covers the whole function: these codes are optional, and a failed read leaves its field empty
  // without stopping the copy.
  const ScopedErrorRollback quiet;
  if (options[copy_option::kCopyIsrcAndCatalogNumber]) {
    std::string mcn;
    if (driver.ReadMcn(mcn) == DriveError::Ok) disc.catalog_number = mcn;
    for (SourceTrack& track : disc.tracks) {
      std::string isrc;
      if (track.is_audio() && driver.ReadIsrc(track.number, isrc) == DriveError::Ok) {
        track.isrc = isrc;
      }
    }
  }
  if (options[copy_option::kCopyCdText]) {
    std::vector<uint8_t> packs;
    if (driver.ReadCdText(packs) == DriveError::Ok) disc.cd_text = std::move(packs);
  }
}

}  // namespace

std::optional<SourceDisc> AnalyseSourceDisc(CDRDriver& driver, const CopyOptions& options) {
  SourceDisc disc;
  disc.info = driver.GetDiscInfo(/*reread=*/true);
  if (!disc.info) {
    ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kAnalysisFailed));
    return std::nullopt;
  }
  disc.is_cd = HasAny(disc.info->GetMediumType(), DISC_MEDIA_TYPE::CD_FAMILY);
  disc.tracks = ListTracks(*disc.info, disc.is_cd);
  if (disc.tracks.empty()) {
    ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kInvalidTrackInfo));
    return std::nullopt;
  }
  if (disc.is_cd) {
    FindCdLayout(driver, disc.tracks, options[copy_option::kCopyIndexMarks] != 0);
    ReadCdCodes(driver, disc, options);
  }
  return disc;
}

std::vector<std::u16string> DescribeSourceDisc(const SourceDisc& disc) {
  std::vector<std::u16string> lines;
  for (const SourceTrack& track : disc.tracks) {
    lines.push_back(
        FormatStringW(u"Session %d, track %d: %s at %d, %d blocks, pause %u, %u index "
                      u"marks%s%s",
                      track.session, track.number, GetTrackModeName(track.mode), track.start,
                      track.blocks, track.pregap, static_cast<uint32_t>(track.index_starts.size()),
                      track.isrc.empty() ? u"" : u", ISRC ", FromUtf8(track.isrc)));
  }
  if (!disc.catalog_number.empty()) {
    lines.push_back(u"Media catalogue number " + FromUtf8(disc.catalog_number));
  }
  // Only the presence of CD-TEXT is told, not its content.
  if (!disc.cd_text.empty()) lines.push_back(u"CD-TEXT in the lead-in");
  return lines;
}

}  // namespace vorx::cdcopy
