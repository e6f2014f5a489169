/*
 * Takes a snapshot of a disc's sessions and tracks and answers queries from it. The constructor
 * does all the reading, and the getters never go back to the drive. Tracks are addressed by an
 * index from 0, which GetTrackIndex() and GetTrackNumber() convert from and to the numbers on the
 * disc. An index out of range leads to an empty track with session -1 instead of a failure.
 */
#include "modules/mmc/medium/disc_layout.h"

#include "modules/mmc/medium/medium.h"
#include "modules/mmc/protocol/actions.h"

namespace vorx::mmc {
namespace {

struct Track : TrackState {
  int32_t run_out = 0;
};

// A track written track-at-once ends in two blocks that cannot be read; one written with its whole
// session does not. Only trying tells which it is.
int32_t ProbeRunOut(Device& device, const TrackState& track) {
  constexpr int32_t kRunOutBlocks = 2;
  // Open and audio tracks are not probed, nor is a track so short that nothing would remain
  // without its run-out.
  if (track.is_open() || !(track.control & CTrackInfo::kDataControl) || track.size <= kRunOutBlocks)
    return 0;
  std::array<uint8_t, kBlockSize> block;
  // One unreadable last block costs both: a track of 1000 blocks then has 998 readable ones. Any
  // failure that Attempt() catches counts as run-out.
  return Attempt([&] { ReadBlocks(device, track.end() - 1, block); }) ? 0 : kRunOutBlocks;
}

std::vector<Track> ReadTracks(Device& device, const Medium& medium, bool empty) {
  std::vector<Track> tracks;
  if (medium.is_overwritable()) {
    if (empty) return tracks;
    const int32_t size = ReadDiscCapacity(device, medium).usable;
    tracks.push_back(
        {{.number = 1, .session = 1, .control = CTrackInfo::kDataControl, .size = size}});
    return tracks;
  }
  for (const TrackState& information : ReadAllTracks(device, medium)) {
    if (information.is_invisible() && !medium.is_pseudo_overwrite()) continue;
    Track& track = tracks.emplace_back(Track{information});
    if (medium.kind.is_cd()) {
      track.run_out = ProbeRunOut(device, track);
    } else {
      // Tracks on other discs than CDs are always data, so what the drive says of control and mode
      // is overridden.
      track.control = CTrackInfo::kDataControl;
      track.mode2 = false;
    }
  }
  return tracks;
}

class DiscLayout final : public CTrackInfo {
 public:
  // `medium_` is declared first and so read first; a medium that ReadMedium() refuses ends the
  // construction there. The body needs it for the emptiness, on which the flags and the tracks
  // depend.
  explicit DiscLayout(Device& device) : medium_(ReadMedium(device)), type_(ReadMediumType(device)) {
    const bool empty = IsEmpty(device, medium_);
    flags_ = mmc::GetDiscFlags(medium_, empty);
    tracks_ = ReadTracks(device, medium_, empty);
    // Protection is optional knowledge: when the reading fails, it stays 0 and the layout is still
    // usable.
    if (!empty) Attempt([&] { protection_ = ReadProtectionSystem(device, medium_.kind); });
  }

  DISC_MEDIA_TYPE GetMediumType() const override { return type_; }
  int32_t GetDiscFlags() const override { return flags_; }
  bool IsFormatted() const override { return medium_.formatted; }
  int32_t GetProtectionSystem() const override { return protection_; }
  bool NeedsLogicalCopy() const override { return !medium_.kind.is_cd() && tracks_.size() > 1; }
  bool IsPacketWritten() const override {
    return medium_.kind.is_cd() && At(0).flags & kIncremental;
  }

  DiscStatus GetDiscStatus() const override {
    // No tracks at all is how an empty overwritable disc shows. One with data ends up Complete, as
    // IsLastSessionOpen() is false for it.
    if (tracks_.empty() || medium_.is_untouched()) return DiscStatus::Empty;
    return IsLastSessionOpen() ? DiscStatus::SessionOpen : DiscStatus::Complete;
  }

  // Relies on the tracks being in disc order, so that the last one carries the highest session
  // number.
  int32_t GetSessionCount() const override { return tracks_.empty() ? 0 : tracks_.back().session; }
  // `index` counts from 0, whereas the methods below take the session number that the tracks
  // carry.
  SessionStatus GetSessionStatus(int32_t index) const override {
    if (index < 0 || index >= GetSessionCount()) return SessionStatus::NoInfo;
    if (medium_.is_overwritable()) return SessionStatus::Faked;
    // Only the last session can be open: of three on a disc with an open session, index 2 is open,
    // 0 and 1 are closed.
    const bool open = index + 1 == GetSessionCount() && GetDiscStatus() != DiscStatus::Complete;
    return open ? SessionStatus::Open : SessionStatus::Closed;
  }
  DISC_TOC_TYPE GetSessionDiscType(int32_t session) const override {
    // A session without tracks has 0 as its first track, which becomes index -1 and then the empty
    // track, so the answer is Unknown.
    const Track& track = At(GetTrackIndex(GetFirstTrackOfSession(session)));
    if (!medium_.kind.is_cd() || track.number == 0) return DISC_TOC_TYPE::Unknown;
    return track.mode2 ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom;
  }
  int32_t GetFirstTrackOfSession(int32_t session) const override {
    const auto track = std::ranges::find(tracks_, session, &Track::session);
    return track != tracks_.end() ? track->number : 0;
  }
  int32_t GetLastTrackOfSession(int32_t session) const override {
    const auto track =
        std::ranges::find(tracks_.rbegin(), tracks_.rend(), session, &Track::session);
    return track != tracks_.rend() ? track->number : 0;
  }

  int32_t GetTrackCount() const override { return tracks_.size(); }
  int32_t GetFirstTrackNumber() const override { return At(0).number; }
  int32_t GetLastTrackNumber() const override { return At(GetTrackCount() - 1).number; }
  int32_t GetTrackIndex(int32_t number) const override {
    const auto track = std::ranges::find(tracks_, number, &Track::number);
    return track != tracks_.end() ? track - tracks_.begin() : -1;
  }

  int32_t GetTrackNumber(int32_t index) const override { return At(index).number; }
  int32_t GetTrackSession(int32_t index) const override { return At(index).session; }
  int32_t GetTrackStart(int32_t index) const override { return At(index).start; }
  int32_t GetTrackLength(int32_t index) const override { return At(index).size; }
  // Changes this snapshot alone, not the disc; an index out of range is ignored.
  void SetTrackLength(int32_t index, int32_t length) override {
    if (Has(index)) tracks_[index].size = length;
  }
  int32_t GetTrackBlocks(int32_t index) const override {
    const Track& track = At(index);
    // A track with a next writable block counts only up to there: a start of 1000 and a next
    // writable block of 1500 give 500, however much room follows.
    return std::max(track.next_writable.value_or(track.end()) - track.start, 0);
  }
  int32_t GetReadableLength(int32_t index) const override {
    // From those 500 blocks a run-out of 2 leaves 498; the result never falls below 0.
    return std::max(GetTrackBlocks(index) - At(index).run_out, 0);
  }
  int32_t GetTrackNextWritable(int32_t index) const override {
    return At(index).next_writable.value_or(-1);
  }
  int32_t GetTrackLastBlock(int32_t index) const override {
    return At(index).last_recorded.value_or(-1);
  }
  uint8_t GetTrackControl(int32_t index) const override { return At(index).control; }
  uint8_t GetTrackInfoFlags(int32_t index) const override { return At(index).flags; }
  TRACKMODE GetTrackMode(int32_t index) const override {
    // Without this test the empty track would be given one of the ordinary modes below.
    if (!Has(index)) return TRM_ILLEGAL_MODE;
    if (IsDataTrack(index)) return At(index).mode2 ? TRM_DATA_MODE2_FORM1_NOSUB : TRM_DATA_MODE1;
    return At(index).control & track_control::kPreEmphasis ? TRM_AUDIO_PRE : TRM_AUDIO_NOPRE;
  }

 private:
  bool Has(int32_t index) const { return index >= 0 && index < GetTrackCount(); }
  const Track& At(int32_t index) const { return Has(index) ? tracks_[index] : no_track_; }
  bool IsLastSessionOpen() const {
    return !medium_.is_overwritable() && !medium_.disc.last_session_empty &&
           !medium_.disc.last_session_complete;
  }

  const Medium medium_;
  const DISC_MEDIA_TYPE type_;
  // Returned by At() for an index out of range, so getters need no check of their own.
  const Track no_track_{{.session = -1}};
  int32_t flags_ = 0;
  int32_t protection_ = 0;
  std::vector<Track> tracks_;
};

}  // namespace

std::unique_ptr<CTrackInfo> ReadDiscLayout(Device& device) {
  return std::make_unique<DiscLayout>(device);
}

}  // namespace vorx::mmc
