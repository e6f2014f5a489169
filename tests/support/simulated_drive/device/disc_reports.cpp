/*
 * Answers the commands that ask what a disc is and holds: its capacity, disc and track
 * information, tables of contents and disc structures. Each handler parses its command block,
 * refuses what the disc cannot answer, fills a struct from the Disc and returns it in written
 * form; the disc itself is only read. Most answers rest on two views of the track list:
 * FixedTracks, the tracks of closed sessions, and FirstTrackOfSession, which turns a session into
 * a track number. Both count on at least one track being there and on tracks lying in order of
 * session. Track numbers start at 1, indexes into the list at 0.
 */
#include "formats/cd/address.h"
#include "formats/mmc/atip.h"
#include "formats/mmc/capacities.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/disc_information.h"
#include "formats/mmc/disc_structures.h"
#include "formats/mmc/mode_pages.h"
#include "formats/mmc/toc.h"
#include "formats/mmc/track_information.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using mmc::DiscStructure;
using mmc::TocFormat;

constexpr uint8_t kPositionAdr = 1;  // the Q sub-channel gives a position
// The physical address of logical block 0; DvdPhysicalFormat adds it to the disc's block numbers.
constexpr uint32_t kDvdDataAreaStart = 0x30000;
constexpr uint8_t kUnknownDataMode = 0xF;
// The disc type of a session of Mode 2 tracks, as the lead-in and READ DISC INFORMATION give it.
constexpr uint8_t kCdRomXaDiscType = mmc::WriteParametersPage::kCdRomXa;

Reply Structure(Reply data) { return mmc::DiscStructureAnswer{std::move(data)}.Write(); }

// An overwritable disc need not be finalized: being formatted is enough.
bool IsComplete(const Disc& disc) {
  return disc.finalized || (disc.is_overwritable() && disc.formatted);
}

// The tracks of closed sessions: all that a player sees.
std::span<const Track> FixedTracks(const Disc& disc) {
  // On a disc that is not complete the last session is taken as still open and left out. Tracks in
  // sessions 1, 1, 2 give the first two; a disc with a single session gives none.
  if (IsComplete(disc)) return disc.tracks;
  return {disc.tracks.begin(),
          std::ranges::find(disc.tracks, disc.tracks.back().session, &Track::session)};
}

// A session that is not there gives one more than the number of tracks, since find ends at the end
// of the list. FullToc uses this to find where the last session stops, and AddressedTrack to
// refuse the session.
uint32_t FirstTrackOfSession(const Disc& disc, uint32_t session) {
  return std::ranges::find(disc.tracks, session, &Track::session) - disc.tracks.begin() + 1;
}

void SetStatus(const Disc& disc, mmc::DiscInformation& information) {
  using Status = mmc::DiscInformation::Status;
  using Session = mmc::DiscInformation::SessionState;
  // A blank disc keeps the status and session state that the struct starts with.
  if (disc.is_blank()) return;
  if (IsComplete(disc)) {
    // DVD-RW in overwrite mode is reported as finalized, not as random access.
    const bool random_only = disc.is_overwritable() && disc.profile != Profile::DvdRwOverwrite;
    information.last_session = Session::Complete;
    information.status = random_only ? Status::RandomAccess : Status::Finalized;
    return;
  }
  const Track& last = disc.tracks.back();
  // The session is empty when its first track is also the disc's last and holds nothing. With
  // tracks in sessions 1, 1, 2 the first track of session 2 is number 3, equal to the track count,
  // so only its recorded length decides.
  const bool empty_session =
      last.recorded == 0 && FirstTrackOfSession(disc, last.session) == disc.tracks.size();
  information.last_session = empty_session ? Session::Empty : Session::Incomplete;
  information.status = Status::Appendable;
}

// The index of the track that the command block addresses.
uint32_t AddressedTrack(const Request& request, const mmc::ReadTrackInformationRequest& asked) {
  using mmc::TrackAddress;
  const Disc& disc = request.disc;
  const uint32_t address = asked.address;
  uint32_t number = 0;
  switch (asked.addressing) {
    case TrackAddress::Block:
      Require(address < disc.capacity, Sense::BlockOutOfRange);
      // Counts the tracks that start at or before the address, which is the track's number. With
      // starts 0, 1000 and 5000, block 1200 gives 2. Tracks must be in order of start.
      number =
          std::ranges::upper_bound(disc.tracks, address, {}, &Track::start) - disc.tracks.begin();
      break;
    case TrackAddress::Number:
      // While the disc is not finalized, the invisible track's number stands for the last track.
      // Otherwise it is taken literally and meets the range check below.
      number = address == mmc::kInvisibleTrack && !disc.finalized ? disc.tracks.size() : address;
      break;
    case TrackAddress::Session: number = FirstTrackOfSession(disc, address); break;
    default: break;
  }
  // Also catches what the switch let through: 0 from an unknown way of addressing or a block
  // before the first track, and one too many from an unknown session.
  Require(number >= 1 && number <= disc.tracks.size(), Sense::InvalidFieldInCdb);
  return number - 1;
}

// With msf set, minute, second and frame fill the low three bytes: block 0 is 0:02:00, so
// 0x000200.
uint32_t TocAddress(uint32_t block, bool msf) {
  if (!msf) return block;
  const mmc::Msf time = ToMsf(block);
  return uint32_t{time[0]} << 16 | uint32_t{time[1]} << 8 | time[2];
}

mmc::TocEntry TocEntry(uint8_t track, uint32_t block, bool msf, uint8_t control) {
  return {
      .adr = kPositionAdr, .control = control, .track = track, .address = TocAddress(block, msf)};
}

// Lists the tracks from number `first` on, then the lead-out. Of three tracks, a first of 2 gives
// 2, 3 and the lead-out; 0 and 1 both give the whole disc.
Reply FormattedToc(std::span<const Track> tracks, uint8_t first, bool msf) {
  Require(first <= tracks.size() || first == mmc::kLeadOutTrack, Sense::InvalidFieldInCdb);
  // The header names the whole range of tracks even when the list starts later.
  mmc::Toc toc{.first = 1, .last = static_cast<uint8_t>(tracks.size())};
  // The lead-out's own number lies past the last track, so asking for it skips this loop and
  // leaves just the entry below.
  for (size_t number = std::max<size_t>(first, 1); number <= tracks.size(); ++number) {
    toc.entries.push_back(
        TocEntry(number, tracks[number - 1].start, msf, tracks[number - 1].control));
  }
  toc.entries.push_back(
      TocEntry(mmc::kLeadOutTrack, tracks.back().end(), msf, tracks.back().control));
  return toc.Write();
}

// Here the header's first and last are sessions, not tracks. The one entry is the first track of
// the last closed session.
Reply SessionToc(const Disc& disc, uint8_t last_session, bool msf) {
  const uint32_t number = FirstTrackOfSession(disc, last_session);
  const mmc::Toc toc{.first = 1,
                     .last = last_session,
                     .entries = {TocEntry(number, disc.tracks[number - 1].start, msf,
                                          disc.tracks[number - 1].control)}};
  return toc.Write();
}

// For each closed session, gives the three points that describe it and then a point for each of
// its tracks.
Reply FullToc(const Disc& disc, uint8_t last_session) {
  using mmc::QPoint;
  mmc::FullToc toc{.first = 1, .last = last_session};
  for (uint8_t session = 1; session <= last_session; ++session) {
    const auto add = [&](uint8_t point, mmc::Msf time, uint8_t control) {
      toc.entries.push_back({.session = session,
                             .adr = kPositionAdr,
                             .control = control,
                             .point = point,
                             .point_time = time});
    };
    const uint8_t first = FirstTrackOfSession(disc, session);
    // The track before the next session's first. With sessions 1, 1, 2, session 1 ends at 3 - 1 =
    // 2; session 3 is missing and counts as 4, so session 2 ends at 3.
    const uint8_t last = FirstTrackOfSession(disc, session + 1) - 1;
    // The session's first track decides for the whole session.
    const uint8_t disc_type = disc.tracks[first - 1].mode2 ? kCdRomXaDiscType : 0;
    const uint8_t first_control = disc.tracks[first - 1].control;
    const uint8_t last_control = disc.tracks[last - 1].control;
    // For this point and the next the time bytes hold no time: the first is a track number, and
    // here the second is the disc type.
    add(ToNumber(QPoint::FirstTrack), {first, disc_type, 0}, first_control);
    add(ToNumber(QPoint::LastTrack), {last, 0, 0}, last_control);
    add(ToNumber(QPoint::LeadOut), ToMsf(disc.tracks[last - 1].end()), last_control);
    for (uint8_t number = first; number <= last; ++number) {
      add(number, ToMsf(disc.tracks[number - 1].start), disc.tracks[number - 1].control);
    }
  }
  return toc.Write();
}

Reply Atip(const Disc& disc) {
  // Pressed CDs are refused here along with everything that is not a CD.
  Require(disc.Is(Profile::CdR, Profile::CdRw), Sense::InvalidFieldInCdb);
  const bool rewritable = disc.profile == Profile::CdRw;
  const mmc::Atip atip{
      // Writing power 5, for unrestricted use; a high-speed CD-RW with valid A1, or a CD-R A+.
      .special1 = {0xD0, 0x40, static_cast<uint8_t>(rewritable ? 0xCC : 0x98)},
      .lead_in_start = kLeadInStartTime,
      .last_lead_out_start = ToMsf(disc.capacity),
      .additional1 = {static_cast<uint8_t>(rewritable ? 0x24 : 0), 0, 0},  // 4x to 10x
      .special4 = mmc::Atip::Group{},
  };
  return atip.Write();
}

// Both DVD-RW profiles share a book type, as do both DVD-R ones, whereas DVD+R has one for each
// layer count. Pressed discs fall to the default.
uint8_t BookType(const Disc& disc) {
  using enum Profile;
  switch (disc.profile) {
    case DvdRam: return 0x1;
    case DvdR:
    case DvdRDualLayer: return 0x2;
    case DvdRwOverwrite:
    case DvdRwSequential: return 0x3;
    case DvdPlusRw: return 0x9;
    case DvdPlusR: return 0xA;
    case DvdPlusRDualLayer: return 0xE;
    default: return 0x0;
  }
}

Reply DvdPhysicalFormat(const Disc& disc) {
  enum LayerType : uint8_t { kPressed = 1, kRecordable = 2, kRewritable = 4 };
  constexpr uint8_t kPartVersion = 1;
  const bool dual = disc.layers == 2;
  // Ends are the last block itself, hence the - 1: a capacity of 0x1000 runs from 0x30000 to
  // 0x30FFF. The end of layer 0 stays 0 on a disc of one layer.
  const mmc::DvdPhysicalFormat format{
      .book_type = BookType(disc),
      .part_version = kPartVersion,
      .layers = static_cast<uint8_t>(disc.layers),
      .opposite_track_path = dual,
      .layer_type = disc.is_pressed()    ? kPressed
                    : disc.is_erasable() ? kRewritable
                                         : kRecordable,
      .data_start = kDvdDataAreaStart,
      .data_end = kDvdDataAreaStart + disc.capacity - 1,
      .layer0_end = dual ? kDvdDataAreaStart + disc.layer0_capacity - 1 : 0,
  };
  Reply data = format.Write();
  // The plus formats carry the maker inside this structure; DvdStructure gives that of the minus
  // formats as a structure of its own. It must go in before Structure wraps the data.
  if (disc.is_dvd_plus_r() || disc.profile == Profile::DvdPlusRw) {
    mmc::WriteDvdPlusMaker(data, "SIMULATE", "001");
  }
  return Structure(std::move(data));
}

Reply DvdStructure(const Disc& disc, uint8_t format) {
  constexpr size_t kCopyrightSize = 4;
  if (format == ToNumber(DiscStructure::Physical)) return DvdPhysicalFormat(disc);
  if (format == ToNumber(DiscStructure::Copyright)) return Structure(Reply(kCopyrightSize));
  // On other discs this format falls through to the check below and is refused there.
  if (format == ToNumber(DiscStructure::PreRecorded) &&
      (disc.is_sequential_dvd_minus() || disc.profile == Profile::DvdRwOverwrite)) {
    return Structure(mmc::WriteDvdMinusMaker("SIMULA", "TED001"));
  }
  // What is left is the layer boundary, which only a disc of two layers has.
  Require(format == ToNumber(DiscStructure::LayerBoundary) && disc.layers == 2,
          Sense::InvalidFieldInCdb);
  return Structure(
      mmc::LayerBoundary{.initialized = disc.layer_break_set, .layer0_blocks = disc.layer0_capacity}
          .Write());
}

Reply BdDiscInformation(const Disc& disc) {
  enum LayerType : uint8_t { kPressed = 1, kRecordable = 2, kRewritable = 4 };
  const bool pressed = disc.is_pressed(), erasable = disc.is_erasable();
  // Pressed is tested ahead of erasable, both for the identifier and for the layer type, so the
  // two must keep the same order.
  return Structure(mmc::WriteBluRayDiscInformation(pressed    ? "BDO"
                                                   : erasable ? "BDW"
                                                              : "BDR",
                                                   static_cast<uint8_t>(disc.layers),
                                                   pressed    ? kPressed
                                                   : erasable ? kRewritable
                                                              : kRecordable));
}

}  // namespace

// Time on a CD runs from the start of the first pause, 150 frames ahead of block 0. Block 4500 is
// frame 4650: 4650 / 4500 = 1 minute, 62 % 60 = 2 seconds, 0 frames. Blocks below -150 have no
// time here, as negative frames are not wrapped round.
mmc::Msf ToMsf(int32_t block) {
  const int32_t frames = block + cd::kPauseFrames;
  constexpr int kFramesPerMinute = 60 * cd::kFramesPerSecond;
  return {static_cast<uint8_t>(frames / kFramesPerMinute),
          static_cast<uint8_t>(frames / cd::kFramesPerSecond % 60),
          static_cast<uint8_t>(frames % cd::kFramesPerSecond)};
}

// A disc with pseudo-overwrite reports its full capacity, whatever is recorded; others end where
// the last closed session does.
Reply ReadCapacity(const Request& request) {
  const std::span<const Track> tracks = FixedTracks(request.disc);
  const uint32_t blocks = request.disc.has_pseudo_overwrite() ? request.disc.capacity
                          : tracks.empty()                    ? 0
                                                              : tracks.back().end();
  // With no blocks the last block is given as 0, since 0 - 1 would wrap to the highest address.
  return mmc::Capacity{.last_block = blocks ? blocks - 1 : 0, .block_size = kSectorSize}.Write();
}

Reply ReadDiscInformation(const Request& request) {
  using Background = mmc::DiscInformation::BackgroundFormat;
  constexpr uint8_t kNoSessionClosed = 0xFF;  // the disc type before any session is closed
  Require(mmc::ReadDiscInformationRequest::Parse(request.cdb).data_type == 0,
          Sense::InvalidFieldInCdb);
  const Disc& disc = request.disc;
  // The last track's session number serves as the count, so a session still open is included.
  const uint32_t sessions = disc.tracks.back().session;
  mmc::DiscInformation information{
      .erasable = disc.is_erasable(),
      .first_track = 1,
      .sessions = static_cast<uint8_t>(sessions),
      .first_track_of_last_session = static_cast<uint8_t>(FirstTrackOfSession(disc, sessions)),
      .last_track = static_cast<uint8_t>(disc.tracks.size()),
      .unrestricted_use = true,
  };
  SetStatus(disc, information);
  if (disc.profile == Profile::DvdPlusRw) {
    // The order matters: a running format wins over a finished one, and a disc that is formatted
    // but neither running nor at four quarters counts as suspended.
    information.background_format = disc.formatting             ? Background::Running
                                    : disc.format_quarters == 4 ? Background::Complete
                                    : disc.formatted            ? Background::Suspended
                                                                : Background::None;
  }
  if (disc.is_cd()) {
    // Taken from the disc's first track, where FullToc looks at each session's own.
    information.disc_type = FixedTracks(disc).empty() ? kNoSessionClosed
                            : disc.tracks[0].mode2    ? kCdRomXaDiscType
                                                      : 0;
    if (disc.finalized) {
      // All ones mean that there is no further session to write.
      information.lead_in_start.fill(0xFF);
      information.last_lead_out_start.fill(0xFF);
    } else {
      const mmc::Msf end = ToMsf(disc.capacity);
      // Four bytes, with an hour of 0 in front of the time. A capacity of 359849 blocks gives a
      // last lead-out of 0, 79, 59, 74.
      information.lead_in_start = {0, kLeadInStartTime[0], kLeadInStartTime[1],
                                   kLeadInStartTime[2]};
      information.last_lead_out_start = {0, end[0], end[1], end[2]};
    }
  }
  return information.Write();
}

Reply ReadTrackInformation(const Request& request) {
  const Disc& disc = request.disc;
  const auto asked = mmc::ReadTrackInformationRequest::Parse(request.cdb);
  uint32_t index = AddressedTrack(request, asked);
  // The search starts at the addressed track itself and goes towards the end of the disc.
  if (asked.first_open) {
    while (index < disc.tracks.size() && disc.tracks[index].closed) ++index;
    // Finding no open track is an answer and not a refusal, unlike a bad address in
    // AddressedTrack.
    if (index == disc.tracks.size()) {
      return mmc::TrackInformation{.number = mmc::kNoOpenTrack, .session = mmc::kNoOpenTrack}
          .Write();
    }
  }
  const Track& track = disc.tracks[index];
  // An overwritable disc is blank until it is formatted, whatever its track says of recorded
  // blocks.
  const bool blank = disc.is_overwritable() ? !disc.formatted : track.recorded == 0;
  // An overwritable disc has no next writable address, so both fields about it keep their defaults
  // and are marked invalid.
  const bool appendable = !track.closed && !disc.is_overwritable();
  constexpr uint8_t kDvdPlusRTrack = 7;  // data, recorded incrementally, and copies allowed
  mmc::TrackInformation information{
      .number = static_cast<uint16_t>(index + 1),
      .session = static_cast<uint16_t>(track.session),
      .control = disc.is_dvd_plus_r() ? kDvdPlusRTrack
                 : disc.is_cd()       ? track.control
                                      : mmc::kDataControl,
      .reserved = track.reserved,
      .blank = blank,
      .incremental = disc.is_bd() && appendable,
      .data_mode = blank && disc.is_cd() ? kUnknownDataMode
                   : track.mode2         ? uint8_t{2}
                                         : uint8_t{1},
      .next_writable_valid = appendable,
      .last_recorded_valid = !disc.is_cd() && !blank,
      .start = track.start,
      .size = track.size,
  };
  if (appendable) {
    information.next_writable = track.next_writable();
    // The min keeps the difference from wrapping when more is recorded than the track's size: 1000
    // - min(1000, 1016) is 0.
    information.free_blocks = track.size - std::min(track.size, track.recorded);
  }
  if (!disc.is_cd()) information.packet_size = disc.packet_size();
  // The condition is that of last_recorded_valid above; the two must stay in step.
  if (!disc.is_cd() && !blank) information.last_recorded = track.next_writable() - 1;
  return information.Write();
}

Reply ReadToc(const Request& request) {
  const Disc& disc = request.disc;
  const auto asked = mmc::ReadTocRequest::Parse(request.cdb);
  // Answered ahead of the check for closed sessions, so that a blank disc gives its ATIP too.
  if (asked.format == ToNumber(TocFormat::Atip)) return Atip(disc);

  const std::span<const Track> tracks = FixedTracks(disc);
  // FormattedToc and the lines below take the last of these tracks, so there must be one.
  Require(!tracks.empty(), Sense::InvalidFieldInCdb);
  if (asked.format == ToNumber(TocFormat::Toc))
    return FormattedToc(tracks, asked.track_or_session, asked.msf);
  if (asked.format == ToNumber(TocFormat::Sessions))
    return SessionToc(disc, tracks.back().session, asked.msf);
  // The two formats above are answered for DVD and Blu-ray discs as well; those below are for CDs
  // alone.
  Require(disc.is_cd(), Sense::InvalidFieldInCdb);
  if (asked.format == ToNumber(TocFormat::CdText)) {
    return mmc::CdTextAnswer{CdTextPacks(request.files, disc)}.Write();
  }
  Require(asked.format == ToNumber(TocFormat::FullToc), Sense::InvalidFieldInCdb);
  // The last session passed on is a closed one, so FullToc leaves out a session still being
  // written.
  return FullToc(disc, tracks.back().session);
}

Reply ReadDiscStructure(const Request& request) {
  const Disc& disc = request.disc;
  const auto asked = mmc::ReadDiscStructureRequest::Parse(request.cdb);
  // The request names its kind of medium, and it must agree with the disc: a Blu-ray request on a
  // DVD is refused, and so is the reverse.
  Require(!disc.is_cd() && asked.blu_ray == disc.is_bd(), Sense::CannotReadIncompatibleFormat);
  // Layers count from 0, so a disc of one layer answers for layer 0 only.
  Require(asked.layer < disc.layers, Sense::InvalidFieldInCdb);
  if (disc.is_dvd()) return DvdStructure(disc, asked.format);
  Require(asked.format == ToNumber(DiscStructure::Physical), Sense::InvalidFieldInCdb);
  return BdDiscInformation(disc);
}

}  // namespace vorx::test
