/*
 * Turns track descriptions into a layout in blocks: a file range, mode, control value and index
 * lengths for each track, and a disc type and length for each session. BuildDiscAtOnceTracks()
 * takes tracks with full properties from cue lines, one call per session; other tracks, such as
 * those of LayoutOfDisc(), start as bare records. FinishTrackLayout() then numbers the tracks,
 * fills in the bare ones and derives pre-gaps from start addresses. The queries on lengths, starts
 * and session kinds read index_blocks, modes and the session counts, so they belong after that
 * step. CreateImageTrackInfo() presents the result through the CTrackInfo interface.
 */
#include "imagecopy/image/image_track_layout.h"

#include <algorithm>

#include "support/media_info.h"

namespace vorx {
namespace {

// The address of index 0 of the first track. With a pre-gap of 150 blocks its index 1 falls on
// block 0.
constexpr int32_t kFirstPregapAddress = -150;
constexpr uint32_t kLargestIndex = TrackProperties::kIndexCount - 1;
constexpr int64_t kShortestTrack = 300;  // blocks, four seconds
constexpr int64_t kFirstSessionGap = 11400;
constexpr int64_t kLaterSessionGap = 6900;
// Control values as they stand after the shift in BuildDaoTrack(), in the low four bits.
constexpr uint8_t kDataControl = 0x04;
constexpr uint8_t kAudioControl = 0x00;
constexpr DISC_TOC_TYPE kDvdTocType = static_cast<DISC_TOC_TYPE>(0x40);

// Raw mode numbers from a record have to pass this before they are cast and given to the mode
// functions. The unsigned parameter turns a negative value into a large one, which fails too.
bool IsKnownMode(uint32_t mode) { return mode < TRM_ILLEGAL_MODE; }

uint32_t BlockSizeOf(TRACKMODE mode) { return static_cast<uint32_t>(GetTrackModeBlockSize(mode)); }

// The record keeps the address unsigned; the cast brings negative ones back, so 0xFFFFFF6A reads
// as -150.
int32_t StartOf(const ImageTrack& track) { return static_cast<int32_t>(track.record.start_block); }

int64_t LengthAfterIndex0(const ImageTrack& track) {
  return static_cast<int64_t>(SumIndexLengthsAfterIndex0(track.properties));
}

// The positions of a session's tracks in the list: [first, end). Sessions that claim more tracks
// than the list holds end with it.
struct SessionRange {
  size_t first = 0;
  size_t end = 0;
};

// Sums the counts of the sessions before. With counts {2, 3} and four tracks in the list, session
// 1 gives [2, 4). Nothing when the session does not exist or would begin behind the last track; a
// count of zero gives an empty range.
std::optional<SessionRange> RangeOfSession(const ImageContents& image, size_t session) {
  if (session >= image.sessions.size()) return std::nullopt;
  size_t first = 0;
  for (size_t s = 0; s < session; ++s) first += image.sessions[s];
  if (first >= image.tracks.size()) return std::nullopt;
  return SessionRange{first,
                      std::min<size_t>(first + image.sessions[session], image.tracks.size())};
}

// Drops the tracks built so far, so that a failed image holds no partial list. The other fields
// keep what was already set.
bool Fail(ImageContents& image) {
  image.tracks.clear();
  return false;
}

// Appends one track made from its entry and the cue lines of the same number. The list changes
// only when everything has been accepted.
bool BuildDaoTrack(ImageContents& image, const DaoInfoRecord::Track& entry, uint32_t number,
                   const std::vector<DaoLayoutInfo>& cues, uint64_t file_size) {
  const uint64_t index0 = entry.index0_position;
  const uint64_t index1 = entry.index1_position;
  const uint64_t end = entry.end_position;
  // The three positions must rise and end inside the file. This also keeps the unsigned
  // subtraction for the length from wrapping.
  if (index0 > index1 || index1 > end || end > file_size) return false;
  if (!IsKnownMode(entry.mode)) return false;
  const auto mode = static_cast<TRACKMODE>(entry.mode);

  // The record counts from index 1, while the data range begins at index 0 and so takes in a
  // pre-gap stored in the file.
  ImageTrack track{.record = {.file_offset = index1,
                              .length = end - index1,
                              .data_mode = entry.configuration,
                              .track_mode = entry.mode},
                   .data_begin = index0,
                   .data_end = end};
  // The start is the address of the track's index 1 line; if there are several, the last one
  // counts.
  int64_t start = -1;
  for (const DaoLayoutInfo& line : cues) {
    if (line.GetTrackNumber() != number || line.GetIndexNumber() != 1) continue;
    start = line.address;
    track.record.recording_state = line.recording_state;
    track.record.block_count = line.block_count;
  }
  // Reached without an index 1 line and also when its address is negative: the track then starts
  // at block 0 with no recorded block count.
  if (start < 0) {
    start = 0;
    track.record.block_count = 0;
  }
  track.record.start_block = static_cast<uint32_t>(start);

  // Each line but the last of all, which is the lead-out's, is as long as the next begins later.
  TrackProperties& properties = track.properties;
  // With index 0 at 10000, index 1 at 10150 and the next line at 20000, the lengths are 150 and
  // 9850. The bound at + 1 also keeps an empty list from being read.
  for (size_t at = 0; at + 1 < cues.size(); ++at) {
    const DaoLayoutInfo& line = cues[at];
    if (line.GetTrackNumber() != number) continue;
    const uint32_t index = line.GetIndexNumber();
    const int64_t length = int64_t{cues[at + 1].address} - int64_t{line.address};
    // The index must fit the array before it is used, and addresses that run backwards would turn
    // into huge unsigned lengths.
    if (index > kLargestIndex || length < 0) return false;
    properties.index_blocks[index] = static_cast<uint32_t>(length);
    // The upper four bits hold the control value. Control, recording state and last index are
    // overwritten by each line of the track, so its last line decides.
    properties.control = line.control_adr >> 4;
    properties.recording_state = line.recording_state;
    properties.last_index = static_cast<int32_t>(index);
  }
  properties.track_number = static_cast<uint8_t>(number);
  properties.mode = properties.source_mode = mode;
  properties.data_mode = entry.configuration;
  // Equal positions mean that the file holds no bytes of the pre-gap, even if the cue lines give
  // it a length.
  properties.delivers_pregap = index0 != index1;
  properties.isrc = entry.isrc;
  properties.block_size = BlockSizeOf(mode);
  // properties refers into track, so all fields have to be set before this move.
  image.tracks.push_back(std::move(track));
  return true;
}

// Fills in a track known by its record alone, as index 0 of standard length and one index 1. The
// caller has checked the record's mode.
void SetUnknownProperties(ImageTrack& track, bool open_track) {
  const auto mode = static_cast<TRACKMODE>(uint32_t{track.record.track_mode});
  TrackProperties& properties = track.properties;
  properties.mode = properties.source_mode = mode;
  properties.recording_state = static_cast<uint8_t>(track.record.recording_state & 0xFF);
  properties.delivers_pregap = false;
  properties.data_mode = 0;
  properties.block_size = BlockSizeOf(mode);
  properties.control =
      GetTrackModeDataKind(mode) == TrackDataKind::Audio ? kAudioControl : kDataControl;
  properties.last_index = 1;
  properties.index_blocks[0] = kStandardPauseBlocks;
  const uint32_t recorded = track.record.block_count;
  // An open track takes its recorded count. Otherwise the byte range decides, and a partial block
  // at the end is dropped: 204805 bytes of 2048-byte blocks give 100. block_size must be set
  // before this.
  properties.index_blocks[1] =
      recorded != 0 && open_track
          ? recorded
          : static_cast<uint32_t>(track.DataLength() / properties.block_size);
}

// The pre-gaps between the tracks of each session follow from their start addresses. A track
// whose list gives no start (the oldest form) keeps the pre-gap it has.
void SetPregapsFromStarts(ImageContents& image) {
  for (size_t session = 0; session < image.sessions.size(); ++session) {
    const std::optional<SessionRange> range = RangeOfSession(image, session);
    if (!range) break;
    for (size_t j = range->first; j < range->end; ++j) {
      // Stays in force for the first track of each later session, whose distance from the track
      // before spans the session change.
      int64_t pregap = kStandardPauseBlocks;
      if (j == 0) {
        // A start of 0 gives 0 - (-150) = 150 blocks.
        pregap = int64_t{StartOf(image.tracks[0])} - kFirstPregapAddress;
      } else if (j != range->first) {
        const ImageTrack& previous = image.tracks[j - 1];
        // Starts are those of index 1, so what remains after the previous track's blocks is the
        // pre-gap. A track at 0 with 10000 blocks and the next at 10150 leave 150.
        pregap =
            int64_t{StartOf(image.tracks[j])} - StartOf(previous) - LengthAfterIndex0(previous);
      }
      // Without start addresses the difference goes negative, 0 - 0 - 10000 for instance, and the
      // present value stays. An accepted result also replaces the pre-gap taken from cue lines.
      if (pregap >= 0 && pregap <= UINT32_MAX) {
        image.tracks[j].properties.index_blocks[0] = static_cast<uint32_t>(pregap);
      }
    }
  }
}

// The session counts from 0. With several disc-at-once sessions each has its own type. With a
// single one, its type serves session 0, session 1 takes the disc-wide type, and later ones answer
// Unknown, which GetSessionKind() resolves from the tracks.
DISC_TOC_TYPE SessionTocType(const ImageContents& image, size_t session) {
  const std::vector<DISC_TOC_TYPE>& types = image.session_toc_types;
  if (image.dao_append) return session < types.size() ? types[session] : DISC_TOC_TYPE::CdRom;
  if (!types.empty() && session == 0) return types[0];
  if (!types.empty() && session >= 2) return DISC_TOC_TYPE::Unknown;
  return image.toc_type == DISC_TOC_TYPE::Unknown ? DISC_TOC_TYPE::CdRom : image.toc_type;
}

// A view of the layout as a disc. The tracks of all sessions are flattened into one list in
// session order, which the lookups by index, number and session search.
class ImageTrackInfo final : public CTrackInfo {
 public:
  struct Track {
    int32_t number;
    int32_t session;  // from 1
    int32_t start;
    int32_t length;
    TRACKMODE mode;
    uint8_t control;
  };

  // close_disc counts only for a plain image; otherwise the image's own finalize flag decides.
  // Without sessions the object stays empty, with no flags and no tracks.
  ImageTrackInfo(const ImageContents& image, bool from_plain_image, bool close_disc)
      : image_(image) {
    if (image.sessions.empty()) return;
    const bool finalize = from_plain_image ? close_disc : image.finalize;
    constexpr int32_t kFinalized = 32;
    constexpr int32_t kAppendable = 2;
    constexpr int32_t kOpenLastSession = 64;
    disc_flags_ = finalize ? kFinalized : kAppendable;
    // The open-session bit joins the appendable flag only, giving 2 | 64 = 66; a finalized disc
    // never carries it.
    if (disc_flags_ == kAppendable && image.last_session == LastSessionState::Open) {
      disc_flags_ |= kOpenLastSession;
    }
    session_count_ = static_cast<int32_t>(image.sessions.size());
    for (size_t s = 0; s < image.sessions.size(); ++s) {
      const std::optional<SessionRange> range = RangeOfSession(image, s);
      // Session ranges follow one another, so once one begins behind the track list, all later
      // ones do too.
      if (!range) break;
      for (size_t i = range->first; i < range->end; ++i) {
        const ImageTrack& track = image.tracks[i];
        tracks_.push_back({.number = track.properties.track_number,
                           .session = static_cast<int32_t>(s + 1),
                           .start = StartOf(track),
                           .length = static_cast<int32_t>(LengthAfterIndex0(track)),
                           .mode = track.properties.mode,
                           .control = track.properties.control});
      }
    }
  }

  DISC_MEDIA_TYPE GetMediumType() const override {
    // A missing recorded type and a recorded zero are treated alike: both fall back to the chosen
    // medium.
    const uint32_t recorded = image_.recorded_medium.value_or(0);
    if (recorded != 0) {
      const auto medium = static_cast<DISC_MEDIA_TYPE>(recorded);
      return GetActualMediumType(medium) | GetCompilationMediumType(medium);
    }
    return image_.medium.value;
  }
  int32_t GetDiscFlags() const override { return disc_flags_; }
  int32_t GetSessionCount() const override { return session_count_; }
  SessionStatus GetSessionStatus(int32_t) const override { return SessionStatus::NoInfo; }
  DISC_TOC_TYPE GetSessionDiscType(int32_t session) const override {
    // Callers count sessions from 1, SessionTocType() from 0. The lower bound makes session 0 or
    // less answer for the first.
    return SessionTocType(image_, static_cast<size_t>(std::max(session - 1, 0)));
  }
  int32_t GetFirstTrackOfSession(int32_t session) const override {
    const auto found = std::ranges::find(tracks_, session, &Track::session);
    return found == tracks_.end() ? 0 : found->number;
  }
  int32_t GetLastTrackOfSession(int32_t session) const override {
    // Searches from the back, so the first hit is the session's last track.
    const auto found =
        std::ranges::find(tracks_.rbegin(), tracks_.rend(), session, &Track::session);
    return found == tracks_.rend() ? 0 : found->number;
  }
  int32_t GetTrackCount() const override { return static_cast<int32_t>(tracks_.size()); }
  int32_t GetFirstTrackNumber() const override { return tracks_.empty() ? 0 : tracks_[0].number; }
  int32_t GetLastTrackNumber() const override {
    // With 0 as the first number, -1 makes a loop from first to last run zero times on an empty
    // disc.
    return tracks_.empty() ? -1 : tracks_.back().number;
  }
  int32_t GetTrackIndex(int32_t number) const override {
    const auto found = std::ranges::find(tracks_, number, &Track::number);
    // A number that is not found gives the track count, one past the last index, which the getters
    // by index answer with their defaults.
    return static_cast<int32_t>(found - tracks_.begin());
  }
  int32_t GetTrackNumber(int32_t index) const override { return At(index) ? At(index)->number : 0; }
  int32_t GetTrackSession(int32_t index) const override {
    return At(index) ? At(index)->session : -1;
  }
  int32_t GetTrackStart(int32_t index) const override { return At(index) ? At(index)->start : -1; }
  int32_t GetTrackLength(int32_t index) const override { return At(index) ? At(index)->length : 0; }
  // Changes the flattened list alone; the index lengths in image_ stay as they are.
  void SetTrackLength(int32_t index, int32_t length) override {
    if (At(index)) tracks_[static_cast<size_t>(index)].length = length;
  }
  TRACKMODE GetTrackMode(int32_t index) const override {
    return At(index) ? At(index)->mode : TRM_ILLEGAL_MODE;
  }
  uint8_t GetTrackControl(int32_t index) const override {
    return At(index) ? At(index)->control : 0;
  }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }

 private:
  // The range check shared by the getters by index; null for an index outside the list.
  const Track* At(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < tracks_.size()
               ? &tracks_[static_cast<size_t>(index)]
               : nullptr;
  }

  // A copy, so this object does not depend on the lifetime of the image it was made from.
  ImageContents image_;
  std::vector<Track> tracks_;
  int32_t disc_flags_ = 0;
  int32_t session_count_ = 0;
};

}  // namespace

bool IsMode2Kind(TRACKMODE mode) {
  return IsKnownMode(mode) && GetTrackModeDataKind(mode) == TrackDataKind::Mode2;
}

// Adds the tracks of one disc-at-once session; call it once per session, in disc order. It leaves
// image.sessions alone. On failure the track list is empty, including tracks of earlier sessions.
bool BuildDiscAtOnceTracks(ImageContents& image, const DaoInfoRecord& session,
                           const std::vector<DaoLayoutInfo>& cues, uint64_t file_size) {
  if (!image.has_dao_tracks) {
    image.has_dao_tracks = true;
    // The first description has to find the list empty, since its tracks cannot follow ones from
    // another source.
    if (!image.tracks.empty()) return Fail(image);
  } else {
    image.dao_append = true;
  }
  // The disc-wide values are those of the last session read, while session_toc_types keeps one
  // entry for each.
  image.finalize = session.finalized != 0;
  image.toc_type = session.toc_type;
  image.session_toc_types.push_back(session.toc_type);
  image.toc_type_set = true;
  // The number belongs to the disc: a later session without one keeps the earlier one's.
  if (std::ranges::any_of(session.catalog_number, [](char c) { return c != '\0'; })) {
    image.catalog_number = session.catalog_number;
  }

  const int count = session.last_track - session.first_track + 1;
  // Checked before the loop because the entries are an array of fixed size.
  if (count <= 0 || static_cast<size_t>(count) > DaoInfoRecord::kMaxTracks) return Fail(image);
  for (int i = 0; i < count; ++i) {
    const auto number = static_cast<uint32_t>(session.first_track + i);
    // Entries count from 0, cue lines by track number: a session with tracks 4 to 6 uses entries 0
    // to 2 with numbers 4 to 6.
    if (!BuildDaoTrack(image, session.tracks[static_cast<size_t>(i)], number, cues, file_size)) {
      return Fail(image);
    }
  }
  return true;
}

// Meant to run once per image: it leaves every mode known, so a second run would take all tracks
// for disc-at-once ones and set dao_layout. On false the tracks before the failing one are already
// filled in.
bool FinishTrackLayout(ImageContents& image) {
  image.dao_layout = false;
  uint32_t number = image.first_track_number;
  bool mode2_seen = false;
  for (size_t i = 0; i < image.tracks.size(); ++i, ++number) {
    ImageTrack& track = image.tracks[i];
    // Setting the flag here keeps the choice between the CD types below from replacing the DVD
    // type.
    if (i == 0 && !image.toc_type_set && HasAny(image.medium.value, DISC_MEDIA_TYPE::DVD_ANY)) {
      image.toc_type = kDvdTocType;
      image.toc_type_set = true;
    }
    track.properties.track_number = static_cast<uint8_t>(number);
    // A known mode means that cue lines already gave the properties; filling them from the record
    // would lose the index lengths.
    if (IsKnownMode(track.properties.mode)) {
      image.dao_layout = true;
      continue;
    }
    if (!IsKnownMode(track.record.track_mode)) return false;
    SetUnknownProperties(track, image.open_track);
    mode2_seen = mode2_seen || IsMode2Kind(track.properties.mode);
  }
  if (!image.toc_type_set) {
    image.toc_type = mode2_seen ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom;
    image.toc_type_set = true;
  }
  // Comes last because it needs the index lengths of all tracks. A plain file has no sessions, so
  // its track keeps the standard pre-gap.
  SetPregapsFromStarts(image);
  return true;
}

// Lays the tracks of a disc end to end, as if they were stored in one file from offset 0. Nothing
// for a disc without tracks or with an unknown mode, a negative start or a negative length.
std::optional<ImageContents> LayoutOfDisc(const CTrackInfo& disc) {
  const int32_t count = disc.GetTrackCount();
  if (count <= 0) return std::nullopt;
  ImageContents image;
  image.first_track_number = static_cast<uint8_t>(disc.GetFirstTrackNumber());
  uint64_t offset = 0;
  int32_t session = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TRACKMODE mode = disc.GetTrackMode(i);
    const int32_t start = disc.GetTrackStart(i);
    const int32_t length = disc.GetTrackLength(i);
    if (!IsKnownMode(mode) || start < 0 || length < 0) return std::nullopt;
    // Widened before multiplying: 2100000 blocks of 2048 bytes are 4300800000 bytes, more than 32
    // bits hold.
    const uint64_t bytes = uint64_t{BlockSizeOf(mode)} * static_cast<uint32_t>(length);
    image.tracks.push_back({.record = {.file_offset = offset,
                                       .length = bytes,
                                       .track_mode = static_cast<uint16_t>(mode),
                                       .start_block = static_cast<uint32_t>(start)},
                            .data_begin = offset,
                            .data_end = offset + bytes});
    offset += bytes;
    // A change of session number opens a new count, so tracks of one session must be adjacent. The
    // test for an empty list opens the first one even if its number equals the initial 0.
    if (image.sessions.empty() || disc.GetTrackSession(i) != session) {
      session = disc.GetTrackSession(i);
      image.sessions.push_back(0);
    }
    ++image.sessions.back();
  }
  if (!FinishTrackLayout(image)) return std::nullopt;
  return image;
}

// Walks the index lengths from -150 until it meets the wanted index. With pre-gaps of 150 and a
// first track of 4000 blocks, index 1 of the second is at -150 + 150 + 4000 + 150 = 4150. Nothing
// for an index beyond the track's last.
std::optional<int32_t> GetImageTrackStart(const ImageContents& image, int32_t track_number,
                                          int32_t index) {
  if (track_number < 0 || index < 0 || static_cast<uint32_t>(index) > kLargestIndex) {
    return std::nullopt;
  }
  int64_t address = kFirstPregapAddress;
  for (const ImageTrack& track : image.tracks) {
    const TrackProperties& properties = track.properties;
    // Keeps the walk inside index_blocks whatever last_index says.
    const int32_t last = std::min<int32_t>(properties.last_index, kLargestIndex);
    for (int32_t i = 0; i <= last; ++i) {
      if (properties.track_number == track_number && i == index) {
        return static_cast<int32_t>(address);
      }
      address += properties.index_blocks[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

int64_t GetImageSessionLength(const ImageContents& image, size_t session) {
  const std::optional<SessionRange> range = RangeOfSession(image, session);
  if (!range) return 0;
  int64_t blocks = 0;
  for (size_t i = range->first; i < range->end; ++i) {
    const TrackProperties& properties = image.tracks[i].properties;
    const auto after_index0 = static_cast<int64_t>(SumIndexLengthsAfterIndex0(properties));
    if (properties.last_index >= 1 && after_index0 >= kShortestTrack) {
      blocks += static_cast<int64_t>(SumIndexLengths(properties));
    } else {
      // A track below the shortest length counts as 300 blocks behind its pre-gap: 150 and 200
      // blocks count as 450, not 350.
      blocks += properties.index_blocks[0] + kShortestTrack;
    }
  }
  return blocks;
}

int64_t GetImageTotalBlocks(const ImageContents& image) {
  int64_t blocks = 0;
  for (size_t session = 0; session < image.sessions.size(); ++session) {
    // Each session after the first adds a gap before its own blocks; three sessions add 11400 +
    // 6900 = 18300.
    if (session == 1) blocks += kFirstSessionGap;
    if (session > 1) blocks += kLaterSessionGap;
    blocks += GetImageSessionLength(image, session);
  }
  return blocks;
}

// The pre-gap in blocks that a track of mode next needs behind one of mode previous; nothing if
// either mode is outside the three classes.
std::optional<int32_t> GetTransitionPregap(TRACKMODE previous, TRACKMODE next) {
  // The first three values index the table below, so their order must match its rows and columns.
  // kNone has no row and is turned away before the lookup.
  enum Class { kAudio, kMode1, kMode2, kNone };
  const auto class_of = [](TRACKMODE mode) {
    switch (mode) {
      case TRM_AUDIO_NOPRE:
      case TRM_AUDIO_PRE: return kAudio;
      case TRM_DATA_MODE1: return kMode1;
      case TRM_DATA_MODE2_FORM1_SUB:
      case TRM_DATA_MODE2_FORM1_NOSUB:
      case TRM_DATA_MODE2_2336: return kMode2;
      default: return kNone;
    }
  };
  constexpr int32_t kSame = 150;
  constexpr int32_t kChange = 225;
  // By the class of the track before, then by that of the track that follows.
  constexpr int32_t kPregaps[3][3] = {
      {kSame, kChange, kChange}, {kSame, kSame, kChange}, {kSame, kChange, kSame}};
  const Class from = class_of(previous);
  const Class to = class_of(next);
  if (from == kNone || to == kNone) return std::nullopt;
  return kPregaps[from][to];
}

std::optional<size_t> GetFirstTrackOfSession(const ImageContents& image, size_t session) {
  const std::optional<SessionRange> range = RangeOfSession(image, session);
  return range ? std::optional<size_t>(range->first) : std::nullopt;
}

std::optional<size_t> GetSessionOfTrack(const ImageContents& image, size_t position) {
  for (size_t session = 0; session < image.sessions.size(); ++session) {
    if (position < image.sessions[session]) {
      return position < image.tracks.size() ? std::optional<size_t>(session) : std::nullopt;
    }
    // Makes the position relative to the next session: with counts {2, 3}, position 3 becomes 1
    // and falls in session 1.
    position -= image.sessions[session];
  }
  return std::nullopt;
}

// Unlike SessionTocType() this never answers Unknown: one mode 2 track makes the session CdRomXa,
// otherwise it is CdRom. A plain file, having no sessions, is CdRom at once.
DISC_TOC_TYPE GetSessionKind(const ImageContents& image, size_t session) {
  if (image.sessions.empty()) return DISC_TOC_TYPE::CdRom;
  const DISC_TOC_TYPE type = SessionTocType(image, session);
  if (type != DISC_TOC_TYPE::Unknown) return type;
  const std::optional<SessionRange> range = RangeOfSession(image, session);
  if (range) {
    for (size_t i = range->first; i < range->end; ++i) {
      if (IsMode2Kind(image.tracks[i].properties.mode)) return DISC_TOC_TYPE::CdRomXa;
    }
  }
  return DISC_TOC_TYPE::CdRom;
}

// The caller owns the result and may drop or change the image afterwards.
std::unique_ptr<CTrackInfo> CreateImageTrackInfo(const ImageContents& image, bool from_plain_image,
                                                 bool close_disc) {
  return std::make_unique<ImageTrackInfo>(image, from_plain_image, close_disc);
}

}  // namespace vorx
