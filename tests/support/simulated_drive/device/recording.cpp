/*
 * Carries out the drive's writing commands on the disc's track list and on the files that hold its
 * sectors. Write picks one of several paths by medium and mode; the sequential ones append at a
 * track's next writable block and mark the cache dirty. SynchronizeCache then pads and ends what
 * was written, and CloseTrackSession, which refuses a dirty cache, closes tracks and sessions.
 * Until a sequential disc is finalized, its last track is the open-ended one, so closing or
 * reserving that track puts a new one behind it. Failed checks leave by throwing Refusal.
 */
#include <algorithm>
#include <utility>

#include "formats/cd/sector_codec.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/disc_structures.h"
#include "formats/mmc/track_information.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using Type = WriteParameters::Type;
using Page = mmc::WriteParametersPage;
using mmc::CloseOperation;

// In blocks: a shorter CD track is lengthened to this, and a further session needs at least this
// much room.
constexpr uint32_t kCdMinimumTrack = 300;
constexpr uint32_t kCdRunOut = 2;  // unreadable blocks that end a track written track-at-once
// ReserveTrack and CloseSession hold the other sequential media to this limit too.
constexpr uint32_t kCdMaxTracks = 99;
constexpr uint8_t kMode1BlockType = Page::kMode1;

// Gives the next multiple of the unit: 17 in units of 16 becomes 32, while 0 and 32 stay. The unit
// must not be 0, and value + unit - 1 must fit 32 bits.
uint32_t RoundUp(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

// False for CDs, whose sessions at once are tracked in disc.at_once instead.
bool IsDiscAtOnce(const Request& request) {
  return request.disc.is_sequential_dvd_minus() &&
         request.drive.parameters.type == Type::SessionAtOnce;
}

// How each block from the host is laid out: `size` bytes, with the 2048 bytes of user data
// beginning at `user_data_at`. The defaults mean bare user data, which is what `{}` stands for
// below.
struct BlockLayout {
  uint32_t size = kSectorSize;
  uint32_t user_data_at = 0;
  bool audio = false;  // raw samples, 2352 bytes a block
};

bool IsAudioMode(uint8_t track_mode) { return (track_mode & Page::kCdDataTrack) == 0; }

// The layout of the host's blocks, when the write parameters suit the medium.
BlockLayout RequireParameters(const Request& request) {
  const WriteParameters& parameters = request.drive.parameters;
  if (request.disc.is_sequential_dvd_minus()) {
    // A minimally blanked disc takes disc-at-once only, so incremental writing is refused there.
    const bool incremental =
        parameters.type == Type::Incremental && !request.disc.minimally_blanked;
    Require((incremental || IsDiscAtOnce(request)) && parameters.block_type == kMode1BlockType,
            Sense::IllegalModeForTrack);
  }
  if (!request.disc.is_cd()) return {};
  if (request.disc.at_once.active) return {};  // the cue sheet gives the layout
  Require(parameters.type == Type::TrackAtOnce, Sense::IllegalModeForTrack);
  if (IsAudioMode(parameters.track_mode)) {
    Require(parameters.block_type == Page::kRaw, Sense::IllegalModeForTrack);
    return {kRawSectorSize, 0, true};
  }
  // The copy bit is masked out because it may be set or clear; any other deviation from a plain
  // data track is refused.
  Require((parameters.track_mode & ~Page::kCopyPermitted) == Page::kCdDataTrack,
          Sense::IllegalModeForTrack);
  constexpr uint32_t kSubHeaderSize = 8;
  // Mode 2 blocks carry 8 bytes of sub-header in front of the user data. In a block of 2336 bytes
  // the data fills bytes 8 to 2055, and the 280 bytes behind it are not used.
  switch (parameters.block_type) {
    case Page::kMode1:
    case Page::kForm1: return {};
    case Page::kMode2: return {2336, kSubHeaderSize};
    case Page::kForm1WithSubHeader: return {2056, kSubHeaderSize};
    case Page::kMode2WithSubHeader: return {2332, kSubHeaderSize};
    default: throw Refusal{Sense::IllegalModeForTrack};
  }
}

// A DVD leaves one packet of 16 blocks between tracks, a BD nothing.
uint32_t GapBetweenTracks(const Disc& disc) {
  return disc.is_cd() ? kCdPreGap : disc.is_bd() ? 0 : disc.packet_size();
}

// Behind the lead-out or border of this session and the lead-in of the next.
uint32_t NextSessionStart(const Disc& disc, uint32_t session, uint32_t end) {
  // The first lead-out is longer than later ones: behind session 1 the next begins 6750 + 4500 =
  // 11250 blocks after the end, plus the pregap; behind later sessions it is 6750 plus the pregap.
  if (disc.is_cd()) return end + (session == 1 ? 6750 : 2250) + 4500 + kCdPreGap;
  if (disc.is_dvd_plus_r()) return end + 2048;
  if (disc.is_bd()) return end;
  // A short session still has its border at block 65264 or beyond. The border's position then
  // picks one of three widths: session 1 ending at block 1000 gives 65264 + 28688 = 93952, and
  // session 2 ending at 600000 gives 600000 + 7696 = 607696.
  const uint32_t border = std::max(end, 65264u);
  const int zone = (border > 534016) + (border > 1267456);
  return border +
         (session == 1 ? std::array{28688, 37904, 47120} : std::array{6160, 7696, 9744})[zone];
}

// Ends a track by filling it up to its size. An empty open-ended track is left alone, but an empty
// reserved one is closed, and all of it then counts as recorded.
void CloseTrack(const Request& request, Track& track) {
  Disc& disc = request.disc;
  const bool open_ended = &track == &disc.tracks.back();
  if (track.closed || (open_ended && track.recorded == 0)) return;
  // Audio tracks end without run-out blocks, so their whole size is readable.
  const uint32_t run_out = disc.is_cd() && !track.audio() ? kCdRunOut : 0;
  if (open_ended) {
    // Only here does the open-ended track get a real size. A CD data track with 100 blocks
    // recorded gets max(100, 300) + 2 = 302, of which 300 are readable.
    track.size = RoundUp(track.recorded, disc.packet_size());
    if (disc.is_cd()) track.size = std::max(track.size, kCdMinimumTrack) + run_out;
    // `track` stays valid although the list grows, because FixedList keeps its items in place and
    // this one goes to the end.
    AddOpenEndedTrack(disc, track.end() + GapBetweenTracks(disc), track.session);
  }
  track.recorded = track.size - run_out;
  track.closed = true;
  // Comes after `recorded` is raised, so that the stored sectors reach over the padding as well.
  request.sectors.Extend(track.next_writable());
  if (disc.is_cd()) request.files.raw.Extend(track.next_writable());
}

}  // namespace

// Adds the open-ended track; one without room is how a full disc shows.
void AddOpenEndedTrack(Disc& disc, uint32_t start, uint32_t session) {
  // The start is clamped to the capacity because the subtraction is unsigned: a start behind the
  // end gives size 0 instead of wrapping to a huge one.
  disc.tracks.push_back({.start = start,
                         .size = disc.capacity - std::min(start, disc.capacity),
                         .session = session,
                         .pregap = disc.is_cd() ? kCdPreGap : 0});
}

void CloseSession(const Request& request, bool finalize) {
  Disc& disc = request.disc;
  if (disc.finalized) return;
  // Goes by index and asks for the size each time, since closing a BD track can append another.
  // That new track is empty and unreserved, so it passes the checks below.
  for (uint32_t i = 0; i < disc.tracks.size(); ++i) {
    Track& track = disc.tracks[i];
    if (disc.is_bd()) CloseTrack(request, track);
    if (track.closed) continue;
    // Apart from BD, tracks are not closed on the host's behalf: a reserved track still open, or
    // one that holds data, refuses the whole command.
    Require(!track.reserved, Sense::UnfinishedReservedTrack);
    Require(track.recorded == 0, Sense::IncompleteTrackInSession);
  }
  // Beyond this line the list has at least two tracks, because the loop lets only an empty one
  // stay open. The index size() - 2 below relies on that.
  if (disc.is_blank()) return;

  const uint32_t open_session = disc.tracks.back().session;
  const Track last = disc.tracks[disc.tracks.size() - 2];
  // When the sessions differ, the open track already belongs to a new session that holds nothing.
  // Only finalizing a medium other than CD still has an effect then.
  if (last.session != open_session && (!finalize || disc.is_cd())) return;  // nothing to close
  // The open-ended track goes first; a finalized disc ends with its last closed track.
  disc.tracks.pop_back();
  const uint32_t next = NextSessionStart(disc, last.session, last.end());
  // Without room for another session the disc is finalized even if the host did not ask. On a CD
  // of 360000 blocks, session 1 ending at 350000 would put the next beyond 361250, so it is the
  // last.
  const bool room = next + (disc.is_cd() ? kCdMinimumTrack : 1) <= disc.capacity &&
                    disc.tracks.size() < kCdMaxTracks && disc.profile != Profile::DvdRDualLayer;
  disc.finalized = finalize || !room;
  if (!disc.finalized) AddOpenEndedTrack(disc, next, last.session + 1);
}

namespace {

// Records what the cache holds: packets are padded, and a track that is written at once ends.
void FlushCache(const Request& request) {
  Disc& disc = request.disc;
  // Test writes do not make the cache dirty, so their counts must be reset before the early
  // return. The next test then starts at the next writable block again.
  request.drive.test_written = request.drive.test_reserved = 0;
  if (!std::exchange(request.drive.cache_dirty, false) || disc.is_overwritable()) return;
  if (disc.at_once.active) return FlushAtOnce(request);
  for (uint32_t i = 0; i < disc.tracks.size(); ++i) {
    Track& track = disc.tracks[i];
    if (track.closed || track.recorded == 0) continue;
    // On a DVD 17 recorded blocks become 32; a CD has packets of one block and is not padded here.
    track.recorded = RoundUp(track.recorded, disc.packet_size());
    request.sectors.Extend(track.next_writable());
    if (disc.is_cd() || IsDiscAtOnce(request)) CloseTrack(request, track);
    // Padding may have filled a reserved track to its end, which closes it without a command from
    // the host.
    if (track.reserved && track.recorded == track.size) track.closed = true;
  }
  // Disc-at-once leaves no room for a later session, so the flush finalizes the disc as well.
  if (IsDiscAtOnce(request)) CloseSession(request, true);
}

// A CD keeps its raw sectors too: data with their codes, or the samples as they came.
void RecordRaw(const Request& request, std::span<const uint8_t> user_data, bool mode2) {
  Reply raw(user_data.size() / kSectorSize * kRawSectorSize);
  for (size_t i = 0; i < user_data.size() / kSectorSize; ++i) {
    const cd::SectorUserData data(&user_data[i * kSectorSize], kSectorSize);
    const cd::RawSector sector(&raw[i * kRawSectorSize], kRawSectorSize);
    const auto block = static_cast<int32_t>(request.block() + i);
    // The host's own sub-header was cut off in Record, so each mode 2 sector gets the fixed one
    // for data.
    if (mode2) {
      cd::GenECCAndEDC_Mode2Form1(data, cd::kDataSubheader, block, sector);
    } else {
      cd::GenECCAndEDC_Mode1(data, block, sector);
    }
  }
  request.files.raw.Write(uint64_t{request.block()} * kRawSectorSize, raw);
}

// One unsigned comparison checks both bounds. For 10 blocks from 100, a flip at 105 gives 5 and is
// inside, while one at 99 wraps to a huge number and is outside.
bool FlipsWithin(const Request& request) {
  return std::ranges::any_of(request.drive.flips, [&](const PendingFlip& flip) {
    return flip.block - request.block() < request.count();
  });
}

void Record(const Request& request, BlockLayout layout) {
  request.drive.cache_dirty = true;
  // Audio goes to the raw file alone. Pending flips are not applied to it and keep waiting.
  if (layout.audio) {
    request.files.raw.Write(uint64_t{request.block()} * kRawSectorSize, request.data);
    return;
  }
  const uint64_t offset = uint64_t{request.block()} * kSectorSize;
  std::span<const uint8_t> user_data(request.data.data(), request.data.size());
  Reply gathered;
  // Blocks of bare user data, untouched, are stored as they came.
  if (layout.size != kSectorSize || FlipsWithin(request)) {
    // Relies on Write having checked that the data is a whole number of blocks. Two blocks of 2336
    // bytes are gathered from offsets 8 and 2344.
    for (size_t at = layout.user_data_at; at < request.data.size(); at += layout.size) {
      gathered.insert(gathered.end(), request.data.data() + at,
                      request.data.data() + at + kSectorSize);
    }
    auto& flips = request.drive.flips;
    // Runs backwards because erase moves the later items down, which would make a forward loop
    // skip one.
    for (uint32_t i = flips.size(); i-- > 0;) {
      const uint32_t index = flips[i].block - request.block();
      if (index >= request.count()) continue;
      // Inverts one byte, once: the flip is erased after use. The offset is taken within the
      // block, and `gathered` has 2048 bytes a block whatever the host's layout was.
      gathered[index * kSectorSize + flips[i].offset % kSectorSize] ^= 0xFF;
      flips.erase(&flips[i]);
    }
    user_data = gathered;
  }
  request.sectors.Write(offset, user_data);
  if (request.disc.is_cd()) {
    // The codes are computed from the data after the flips, so a flipped byte reads back as a
    // well-formed sector with wrong contents.
    RecordRaw(request, user_data, request.drive.parameters.block_type != kMode1BlockType);
  }
}

// Track-at-once takes the track's numbers from the write parameters page.
void BeginCdTrack(const Request& request, Track& track) {
  const WriteParameters& parameters = request.drive.parameters;
  constexpr size_t kCatalogLength = 13, kIsrcLength = 12;
  // Track::audio() looks at this, so Append calls this function before it compares the track with
  // the layout.
  track.control = parameters.track_mode & 0x0F;
  if (const auto isrc = mmc::NumberOfField(parameters.isrc, kIsrcLength)) {
    std::ranges::copy(isrc->substr(0, track.isrc.size()), track.isrc.begin());
  }
  // The catalog number belongs to the disc, so a later track that brings one replaces it. A field
  // without a number changes nothing.
  if (const auto catalog = mmc::NumberOfField(parameters.catalog_number, kCatalogLength)) {
    std::ranges::copy(catalog->substr(0, kCatalogLength), request.disc.catalog_number.begin());
  }
}

void Overwrite(const Request& request) {
  Disc& disc = request.disc;
  Require(disc.formatted, Sense::MediumNotFormatted);
  // Added in 64 bits, so that a block near the 32-bit limit cannot wrap past the check.
  Require(uint64_t{request.block()} + request.count() <= disc.capacity, Sense::BlockOutOfRange);
  if (disc.profile == Profile::DvdRwOverwrite) {
    // The packet size is a power of two, so one test on the OR covers both values: 32 | 8 = 40 is
    // no multiple of 16, and the write is refused. Writing may begin at the end of the written
    // area, but not behind it.
    Require((request.block() | request.count()) % disc.packet_size() == 0 &&
                request.block() <= disc.overwritten_end,
            Sense::InvalidAddressForWrite);
    disc.overwritten_end = std::max(disc.overwritten_end, request.block() + request.count());
  }
  Record(request, {});
}

// The drive records the clusters anew at the next writable address of an open track and maps the
// old addresses there. The flat file shows the disc as it reads, so only the space is spent.
void PseudoOverwrite(const Request& request, Track& holder) {
  Disc& disc = request.disc;
  const uint32_t cluster = disc.packet_size();
  const uint32_t end = request.block() + request.count();
  // Every block must have been recorded before; a write that runs on into blank space is refused.
  Require(end <= holder.next_writable(), Sense::InvalidAddressForWrite);
  // Whole clusters are spent, including those touched only in part: 10 blocks from 60 reach into
  // two clusters of 32, so 96 - 32 = 64 blocks are needed.
  const uint32_t needed = RoundUp(end, cluster) - request.block() / cluster * cluster;
  const auto has_room = [&](const Track& track) {
    return !track.closed && RoundUp(track.recorded, cluster) + needed <= track.size;
  };
  // The block's own track is preferred, then the first open one with enough space.
  Track* spare = has_room(holder) ? &holder : std::ranges::find_if(disc.tracks, has_room);
  Require(spare != disc.tracks.end(), Sense::BlockOutOfRange);
  Record(request, {});
  spare->recorded = RoundUp(spare->recorded, cluster) + needed;
  if (spare->reserved && spare->recorded == spare->size) spare->closed = true;
}

void RequireRoom(const Request& request, const Track& track) {
  const uint64_t end = uint64_t{request.block()} + request.count();
  // Overburn lets a write pass the nominal capacity, but a reserved track is still bound to its
  // own end. On a CD the run-out stays free there: 1000 reserved blocks give a size of 1002 and
  // accept 1000.
  Require(end <= request.disc.capacity + request.disc.overburn, Sense::BlockOutOfRange);
  const uint32_t run_out = request.disc.is_cd() ? kCdRunOut : 0;
  Require(!track.reserved || end + run_out <= track.end(), Sense::EndOfUserArea);
}

void TestWrite(const Request& request) {
  DriveState& drive = request.drive;
  const Track& track = request.disc.tracks.back();
  Require(!IsDiscAtOnce(request) || drive.test_reserved > 0, Sense::CommandSequenceError);
  // A test leaves the track as it was, so the expected address is the track's next block plus what
  // this test has already covered.
  Require(request.block() == track.next_writable() + drive.test_written,
          Sense::InvalidAddressForWrite);
  RequireRoom(request, track);
  // A reserved size of 0 means that nothing was reserved, and then this limit does not apply.
  Require(!drive.test_reserved || drive.test_written + request.count() <= drive.test_reserved,
          Sense::EndOfUserArea);
  drive.test_written += request.count();
}

void Append(const Request& request, Track& track, BlockLayout layout) {
  Require(!track.closed && request.block() == track.next_writable(), Sense::InvalidAddressForWrite);
  // Disc-at-once needs its size announced by ReserveTrack before the first block.
  Require(!IsDiscAtOnce(request) || track.reserved, Sense::CommandSequenceError);
  const WriteParameters& parameters = request.drive.parameters;
  if (request.disc.is_sequential_dvd_minus() && !IsDiscAtOnce(request) &&
      parameters.fixed_packets) {
    Require(request.count() % request.disc.packet_size() == 0, Sense::InvalidAddressForWrite);
  }
  RequireRoom(request, track);
  if (request.disc.is_cd() && track.recorded == 0) BeginCdTrack(request, track);
  // A track keeps the kind that its first write gave it: audio cannot follow data, nor data audio.
  Require(!request.disc.is_cd() || track.audio() == layout.audio, Sense::IllegalModeForTrack);
  Record(request, layout);
  track.recorded += request.count();
  track.mode2 = request.disc.is_cd() && !layout.audio && parameters.block_type != kMode1BlockType;
  // DVD+R and BD-R close a full reserved track at once; CD and DVD minus media wait for the flush.
  if (!request.disc.obeys_write_parameters() && track.reserved && track.recorded == track.size) {
    track.closed = true;
  }
}

// Needs the tracks sorted by start, with the first beginning at or before the block. A block in
// the gap behind a track finds that track.
Track& TrackAt(Disc& disc, uint32_t block) {
  return *(std::ranges::upper_bound(disc.tracks, block, {}, &Track::start) - 1);
}

// BD-R: splits the open track that holds the block, so that a new track begins there.
void ReserveAt(const Request& request, uint32_t block) {
  Disc& disc = request.disc;
  Require(disc.profile == Profile::BdR, Sense::InvalidFieldInCdb);
  Require(block < disc.capacity, Sense::BlockOutOfRange);
  Track& front = TrackAt(disc, block);
  // The split must leave blocks in front and keep all recorded ones there, so the new track begins
  // empty.
  Require(!front.closed && block % disc.packet_size() == 0 && block > front.start &&
              block >= front.next_writable(),
          Sense::InvalidAddressForWrite);
  // Built before `front` shrinks, since its size comes from the old end. It inherits `reserved`,
  // so splitting the open-ended track leaves an open-ended one last.
  const Track back{.start = block,
                   .size = front.end() - block,
                   .session = front.session,
                   .reserved = front.reserved};
  front.size -= back.size;
  front.reserved = true;
  // A split right behind the recorded blocks leaves the front part full, and so closed.
  front.closed = front.recorded == front.size;
  disc.tracks.insert(&front + 1, back);
}

void ReserveBlocks(const Request& request, uint32_t blocks) {
  Disc& disc = request.disc;
  Track& track = disc.tracks.back();
  // Called for its checks only; the layout is not needed.
  RequireParameters(request);
  Require(track.recorded == 0 && (!IsDiscAtOnce(request) || disc.is_blank()),
          Sense::CommandSequenceError);
  Require(blocks > 0 && blocks <= track.size + disc.overburn, Sense::InvalidFieldInCdb);
  // A CD reservation of 100 blocks becomes 300 + 2 = 302, and one of 17 on a DVD becomes 32.
  const uint32_t size = disc.is_cd() ? std::max(blocks, kCdMinimumTrack) + kCdRunOut
                                     : RoundUp(blocks, disc.packet_size());
  if (request.is_test_write()) {
    // A test reservation leaves the track list alone; only TestWrite looks at this size.
    request.drive.test_reserved = size;
    return;
  }
  track.size = size;
  track.reserved = true;
  AddOpenEndedTrack(disc, track.end() + GapBetweenTracks(disc), track.session);
}

// Whether the close function finalizes the disc, when it is one that ends a session.
bool Finalizes(const Request& request, CloseOperation function) {
  const Disc& disc = request.disc;
  // For CD and DVD minus media the write parameters decide whether a further session may follow;
  // the others stay open after this function.
  if (function == CloseOperation::Session) {
    return disc.obeys_write_parameters() && !request.drive.parameters.next_session_allowed;
  }
  // Each finalizing function fits certain media only. None fits a CD, which is finalized through
  // the write parameters.
  Require((function == CloseOperation::FinalizeDvdMinus && disc.is_sequential_dvd_minus()) ||
              (function == CloseOperation::FinalizeToMinimalRadius && disc.is_dvd_plus_r()) ||
              (function == CloseOperation::Finalize && !disc.obeys_write_parameters()),
          Sense::InvalidFieldInCdb);
  return true;
}

}  // namespace

void RequireWritable(const Request& request) {
  Require(request.drive.traits.can_write, Sense::InvalidOpcode);
  Require(!request.disc.is_pressed(), Sense::CannotWriteIncompatibleFormat);
}

Reply Write(const Request& request) {
  RequireWritable(request);
  Disc& disc = request.disc;
  if (disc.is_cd() && request.is_test_write() &&
      request.drive.parameters.type >= Type::SessionAtOnce) {
    return {};  // a test write at once records nothing, and the laser is off
  }
  if (disc.is_cd()) {
    const bool raw = request.drive.parameters.type == Type::Raw;
    if (raw || disc.at_once.active) {
      // A refused write leaves the disc as it was.
      const Disc before = disc;
      try {
        // A raw session has no cue sheet, so its first write starts it.
        if (!disc.at_once.active) BeginRawSession(request);
        return WriteAtOnce(request);
      } catch (const Refusal&) {
        disc = before;
        throw;
      }
    }
    // Session-at-once on a CD needs an active session from a cue sheet, and those writes have
    // returned above.
    Require(request.drive.parameters.type != Type::SessionAtOnce, Sense::CommandSequenceError);
  }
  const BlockLayout layout = RequireParameters(request);
  Require(request.data.size() == uint64_t{request.count()} * layout.size, Sense::InvalidFieldInCdb);
  // An empty write succeeds even on a finalized disc, as this comes before that check.
  if (request.count() == 0) return {};
  Require(!disc.finalized, Sense::InvalidAddressForWrite);

  Track& track = TrackAt(disc, request.block());
  // The order matters: overwritable media do not append, and a test must not reach the paths that
  // record. A block below the next writable one is a pseudo-overwrite on a formatted BD-R, while
  // on other sequential media Append refuses it.
  if (disc.is_overwritable()) {
    Overwrite(request);
  } else if (request.is_test_write()) {
    TestWrite(request);
  } else if (disc.has_pseudo_overwrite() && request.block() < track.next_writable()) {
    PseudoOverwrite(request, track);
  } else {
    Append(request, track, layout);
  }
  return {};
}

Reply SynchronizeCache(const Request& request) {
  // Does not ask for a writable disc, unlike the other commands here: with a clean cache it only
  // resets the test counts.
  FlushCache(request);
  request.FinishInBackground(mmc::SynchronizeCacheCommand::Parse(request.cdb).immediate,
                             Sense::LongWriteInProgress);
  return {};
}

Reply ReserveTrack(const Request& request) {
  constexpr int kMaxOpenTracks = 16;
  RequireWritable(request);
  const Disc& disc = request.disc;
  Require(!disc.is_overwritable() && !disc.finalized, Sense::CannotWriteIncompatibleFormat);
  // The open-ended track counts too, so a DVD minus disc can have two open reserved tracks beside
  // it.
  const int open_tracks = std::ranges::count(disc.tracks, false, &Track::closed);
  Require(open_tracks < (disc.is_sequential_dvd_minus() ? 3 : kMaxOpenTracks) &&
              disc.tracks.size() < kCdMaxTracks,
          Sense::NoMoreReservations);
  const auto command = mmc::ReserveTrackCommand::Parse(request.cdb);
  if (command.by_address) {
    ReserveAt(request, command.address);
  } else {
    ReserveBlocks(request, command.blocks);
  }
  return {};
}

Reply CloseTrackSession(const Request& request) {
  RequireWritable(request);
  const auto command = mmc::CloseTrackSessionCommand::Parse(request.cdb);
  // Padding happens in the flush, so closing has to wait for SYNCHRONIZE CACHE.
  Require(!request.drive.cache_dirty, Sense::CommandSequenceError);
  Disc& disc = request.disc;
  const CloseOperation function{command.function};
  // Overwritable media have no track or session to close here; the command just ends a running
  // format. DVD-RAM and BD-RE refuse every function.
  if (disc.is_overwritable()) {
    const bool plus_rw = disc.profile == Profile::DvdPlusRw;
    Require(plus_rw
                ? function == CloseOperation::SuspendFormat || function == CloseOperation::Session
                : function == CloseOperation::Session && disc.profile == Profile::DvdRwOverwrite,
            Sense::InvalidFieldInCdb);
    disc.formatting = false;
  } else if (function == CloseOperation::Track) {
    const uint32_t asked = command.track;
    // On a CD the invisible track is the last in the list. Numbers count from 1, so 0 is refused
    // below.
    const uint32_t number =
        asked == mmc::kInvisibleTrack && disc.is_cd() ? disc.tracks.size() : asked;
    Require(number >= 1 && number <= disc.tracks.size(), Sense::InvalidFieldInCdb);
    if (!request.is_test_write()) CloseTrack(request, disc.tracks[number - 1]);
  } else {
    // Worked out before the test-write check, so an unsuitable function is refused in a test as
    // well.
    const bool finalize = Finalizes(request, function);
    if (!request.is_test_write()) CloseSession(request, finalize);
  }
  request.FinishInBackground(command.immediate, Sense::OperationInProgress);
  return {};
}

Reply SendOpcInformation(const Request& request) {
  RequireWritable(request);
  return {};
}

// Moves the layer break of a blank DVD+R DL, once.
Reply SendDiscStructure(const Request& request) {
  RequireWritable(request);
  Disc& disc = request.disc;
  const auto command = mmc::SendDiscStructureCommand::Parse(request.cdb);
  Require(command.format == ToNumber(mmc::DiscStructure::LayerBoundary) &&
              disc.profile == Profile::DvdPlusRDualLayer,
          Sense::InvalidFieldInCdb);
  // A default boundary is written out just to learn the length that the host's list must have.
  const mmc::Bytes expected = mmc::DiscStructureAnswer{mmc::LayerBoundary{}.Write()}.Write();
  const auto structure = mmc::DiscStructureAnswer::Parse(request.data);
  const auto boundary = structure ? mmc::LayerBoundary::Parse(structure->data) : std::nullopt;
  Require(
      command.list_size == expected.size() && request.data.size() == expected.size() && boundary,
      Sense::ParameterListLengthError);
  const uint32_t blocks = boundary->layer0_blocks;
  // The break may only move inwards and must fall on a packet of 16 blocks.
  Require(disc.is_blank() && !disc.layer_break_set && blocks > 0 &&
              blocks % disc.packet_size() == 0 && blocks <= disc.layer0_capacity,
          Sense::InvalidFieldInParameters);
  disc.layer_break_set = true;
  disc.layer0_capacity = blocks;
  // The second layer is as long as the first: a break at 2000000 leaves 4000000 blocks. A blank
  // disc has one track, which takes the new capacity.
  disc.tracks[0].size = disc.capacity = 2 * blocks;
  return {};
}

}  // namespace vorx::test
