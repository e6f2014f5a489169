// Sessions written at once: after SEND CUE SHEET the drive takes the blocks of the whole session in
// order, the lead-in's CD-TEXT first, and records the lead-out itself; written raw, every block
// comes with its sub-channels, and the host makes the lead-in, the Q channel and the lead-out.
#include <algorithm>

#include "formats/cd/cd_text.h"
#include "formats/cd/cue_sheet.h"
#include "formats/cd/sector_codec.h"
#include "formats/cd/sub_channel_numbers.h"
#include "formats/mmc/cdb.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"
#include "tests/support/simulated_drive/device/rw_channels.h"

namespace vorx::test {
namespace {

using cd::CueSheetEntry;
using Type = WriteParameters::Type;

// Block -150, where time 00:00:00 lies; block 0 is at 00:02:00.
constexpr int32_t kProgramStart = CueSheetEntry::kLeadInBlock;  // the pause of track 1
constexpr uint32_t kShortestTrack = 4 * 75;                     // blocks from index 1 on
constexpr uint32_t kMaxTracks = 99;
constexpr uint32_t kMaxCdTextPacks = 8 * 256;
constexpr size_t kUserDataAt = 16;       // behind sync and header
constexpr size_t kForm1UserDataAt = 24;  // and the sub-header
constexpr size_t kHeaderSize = 16;

// Passes when the condition holds and throws when it does not, so each call states what must be
// true of the parameters.
void Refuse(bool condition) { Require(condition, Sense::InvalidFieldInParameters); }

// The part that holds a block is the last one that starts at or before it. With parts from 0 and
// 500, block 499 gives the first and block 500 the second. This needs `parts` in ascending order
// of block; a block before the first part is refused.
const CuePart& PartAt(const AtOnceSession& session, int32_t block) {
  const auto after = std::ranges::upper_bound(session.parts, block, {}, &CuePart::block);
  Require(after != session.parts.begin(), Sense::InvalidAddressForWrite);
  return *(after - 1);
}

// The first block from `block` on that the host sends; the lead-out's start when none is left.
int32_t NextHostBlock(const AtOnceSession& session, int32_t block) {
  // The last part only marks where the session ends, so the loop stops short of it and uses it as
  // the end of the part before.
  for (uint32_t i = 0; i + 1 < session.parts.size(); ++i) {
    const CuePart& part = session.parts[i];
    const int32_t end = session.parts[i + 1].block;
    // A host block size of 0 marks a part that the drive makes itself. With such a part from -150,
    // one of 2352 bytes from 0 and the end at 9000, block -150 gives 0, block 4000 gives 4000 and
    // block 9000 gives 9000.
    if (end <= block || part.host_block_size == 0) continue;
    return std::max(block, part.block);
  }
  return session.parts.back().block;
}

// What one track of a cue sheet holds: its entries, from the ISRC on.
struct CueTrack {
  uint8_t number = 0;
  // Taken from the track's first position; CheckTrack() demands the same value of the others.
  uint8_t control = 0;
  std::optional<std::string> isrc;
  std::vector<CueSheetEntry> indexes;  // positions, index 0 or 1 first
};

struct CueLayout {
  std::optional<std::string> catalog_number;
  bool cd_text = false;
  std::vector<CueTrack> tracks;
  // Stays 0 when the sheet names no lead-out. Index 1 of track 1 lies at block 0 or later, so the
  // last check of the order in CheckCueSheet() then fails.
  int32_t lead_out = 0;
};

// Reads a pair of text entries at `at`, when there is one of that kind.
std::optional<std::string> TakeText(const std::vector<CueSheetEntry>& entries, size_t& at,
                                    uint8_t adr) {
  // Without an entry of this kind `at` stays where it is, so the caller can go on to read a
  // position there. A first half without its second is refused.
  if (at >= entries.size() || entries[at].adr != adr) return std::nullopt;
  Refuse(at + 1 < entries.size());
  const std::optional<std::string> text = cd::TextOfEntries(entries[at], entries[at + 1]);
  Refuse(text.has_value());
  at += 2;
  return text;
}

// Checks what can be told from one track alone; CheckCueSheet() compares it with its neighbours.
// `first` is true for track 1, whose pause has a fixed place.
void CheckTrack(const CueTrack& track, bool first) {
  const bool audio = (track.control & kDataControl) == 0;
  Refuse(!track.indexes.empty() && track.indexes[0].index <= 1);
  // The last index gives the form of the track, since the first may be a pause in another form.
  const uint8_t main_form = track.indexes.back().data_form;
  // A track that starts with index 0 needs a second entry, which the steps of one below make index
  // 1. Later code reads indexes[1] on the strength of this.
  Refuse(track.indexes[0].index == 1 || track.indexes.size() >= 2);  // index 1 is there
  if (first) {
    // Track 1 begins with its pause at 00:00:00, two seconds or more.
    Refuse(track.indexes[0].index == 0 && track.indexes[0].block == kProgramStart &&
           track.indexes[1].block >= 0);
  }
  for (size_t i = 0; i < track.indexes.size(); ++i) {
    const CueSheetEntry& entry = track.indexes[i];
    Refuse(entry.control == track.control);
    // Sub-channel bits are refused in tracks, so RecordBlock() can compare whole form values.
    Refuse((entry.data_form & cd::kSubChannelMask) == 0);
    Refuse(cd::IsAudioForm(entry.data_form) == audio);
    // Data tracks keep one form; only a pause of audio may be made by the drive.
    Refuse(audio || entry.data_form == main_form);
    Refuse(!audio || entry.index == 0 || entry.data_form == cd::kAudio);
    if (i > 0) {
      // Indexes rise by one and blocks strictly rise: 0, 1, 2 passes, while 1, 3 is refused, and
      // so are two indexes at the same block.
      Refuse(entry.index == track.indexes[i - 1].index + 1);
      Refuse(entry.block > track.indexes[i - 1].block);
    }
  }
}

// The layout of a cue sheet that MMC accepts; throws Refusal for any other.
CueLayout CheckCueSheet(const std::vector<CueSheetEntry>& entries, const Disc& disc) {
  // Walks the entries once, in the one order that is accepted: a catalog number pair if any, the
  // lead-in, then for each track an ISRC pair if any and its positions, and the lead-out. `at` is
  // the next entry to read. Nothing on the disc changes here.
  CueLayout layout;
  size_t at = 0;
  layout.catalog_number = TakeText(entries, at, CueSheetEntry::kCatalogNumber);
  Refuse(!layout.catalog_number || cd::IsCatalogNumber(*layout.catalog_number));
  Refuse(at < entries.size());
  const CueSheetEntry& lead_in = entries[at++];
  Refuse(lead_in.is_position() && lead_in.track == CueSheetEntry::kLeadIn && lead_in.index == 0 &&
         lead_in.block == CueSheetEntry::kLeadInBlock &&
         (lead_in.data_form == cd::kGeneratedAudio || lead_in.data_form == cd::kLeadInWithCdText));
  layout.cd_text = lead_in.data_form == cd::kLeadInWithCdText;

  while (at < entries.size()) {
    // The ISRC stands in front of its track, so it is read before it is known whether a track or
    // the lead-out follows.
    std::optional<std::string> isrc = TakeText(entries, at, CueSheetEntry::kIsrc);
    Refuse(at < entries.size());
    const CueSheetEntry& entry = entries[at];
    Refuse(entry.is_position());
    if (entry.track == CueSheetEntry::kLeadOut) {
      // The lead-out must be the last entry, and an ISRC in front of it belongs to no track.
      Refuse(!isrc && entry.index == 1 && entry.data_form == cd::kGeneratedAudio &&
             at + 1 == entries.size());
      layout.lead_out = entry.block;
      break;
    }
    // Tracks count 1, 2, 3 without gaps. Their place in `tracks` is therefore their number less
    // one.
    Refuse(entry.track == layout.tracks.size() + 1);
    CueTrack track{.number = entry.track, .control = entry.control};
    if (isrc) {
      // TakeText() has moved `at` behind the pair, so entries[at - 1] is its second half, whose
      // first byte has to name this track.
      Refuse(cd::IsIsrc(*isrc) && entries[at - 1].text[0] == entry.track);
      track.isrc = isrc;
    }
    // Leaves `at` on the first entry that is not a position of this track: an ISRC, the next track
    // or the lead-out.
    for (; at < entries.size() && entries[at].is_position() && entries[at].track == entry.track;
         ++at) {
      track.indexes.push_back(entries[at]);
    }
    CheckTrack(track, layout.tracks.empty());
    if (!layout.tracks.empty()) {
      const CueTrack& previous = layout.tracks.back();
      Refuse(track.indexes[0].block > previous.indexes.back().block);
      // Between audio and data lies a pause of two seconds at least.
      if ((previous.control ^ track.control) & kDataControl) {
        // Only a change of the data bit asks for a pause; other control bits may differ freely. At
        // 75 blocks a second, a pause from block 1000 needs index 1 at 1150 or later.
        Refuse(track.indexes[0].index == 0 &&
               track.indexes[1].block - track.indexes[0].block >= static_cast<int32_t>(kCdPreGap));
      }
    }
    layout.tracks.push_back(std::move(track));
  }
  Refuse(!layout.tracks.empty() && layout.tracks.size() <= kMaxTracks &&
         layout.lead_out > layout.tracks.back().indexes.back().block);
  // Every track lasts four seconds from its index 1.
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const auto& indexes = layout.tracks[i].indexes;
    // The length runs from index 1 to the first entry of the next track, so the next track's pause
    // does not count. With index 1 at 0, a next pause at 300 passes and one at 299 is refused.
    const int32_t start = indexes[indexes[0].index == 0 ? 1 : 0].block;
    const int32_t end =
        i + 1 < layout.tracks.size() ? layout.tracks[i + 1].indexes[0].block : layout.lead_out;
    Refuse(end - start >= static_cast<int32_t>(kShortestTrack));
  }
  // Blocks that can be overburned count as room. Only a lead-out beyond them is refused, with an
  // error of its own.
  Require(layout.lead_out <= static_cast<int32_t>(disc.capacity + disc.overburn),
          Sense::BlockOutOfRange);
  return layout;
}

CuePart PartOf(const CueSheetEntry& entry) {
  return {.block = entry.block,
          .track = entry.track,
          .index = entry.index,
          .data_form = entry.data_form,
          .host_block_size = *cd::HostBlockSize(entry.data_form)};
}

// Turns a checked layout into reserved tracks on the disc and parts of the session. The parts are
// added in ascending order, lead-in first and lead-out last, as PartAt() and NextHostBlock() need
// them.
void ApplyCueLayout(const Request& request, const CueLayout& layout) {
  Disc& disc = request.disc;
  AtOnceSession& session = disc.at_once;
  // Read before the tracks are cleared, as the blank disc's last track is what knows the session
  // number.
  const uint32_t session_number = disc.tracks.back().session;
  session = {.active = true, .lead_in_start = kLeadInStart, .session = session_number};
  const uint8_t lead_in_form = layout.cd_text ? cd::kLeadInWithCdText : cd::kGeneratedAudio;
  session.parts.push_back({.block = kLeadInStart,
                           .data_form = lead_in_form,
                           .host_block_size = *cd::HostBlockSize(lead_in_form)});
  disc.tracks.clear();
  disc.index_marks.clear();
  for (const CueTrack& cue : layout.tracks) {
    const bool has_pause = cue.indexes[0].index == 0;
    const int32_t pause = cue.indexes[0].block;
    const int32_t start = cue.indexes[has_pause ? 1 : 0].block;
    if (!disc.tracks.empty()) {
      Track& previous = disc.tracks.back();
      // A track ends where the pause of the next begins, which is known only now. With index 1 of
      // track 1 at 0 and track 2 with its pause at 1000 and index 1 at 1150, track 1 gets size
      // 1000 and track 2 a pregap of 150.
      previous.size = static_cast<uint32_t>(pause) - previous.start;
    }
    Track track{.start = static_cast<uint32_t>(start),
                .session = session_number,
                .reserved = true,
                .mode2 = cd::IsMode2Form(cue.indexes.back().data_form),
                .control = cue.control,
                .pregap = static_cast<uint32_t>(start - pause)};
    if (cue.isrc) std::ranges::copy(cue.isrc->substr(0, track.isrc.size()), track.isrc.begin());
    disc.tracks.push_back(track);
    for (const CueSheetEntry& entry : cue.indexes) {
      session.parts.push_back(PartOf(entry));
      // Index 0 and index 1 are already held by the track's pregap and start, so only later
      // indexes need a mark.
      if (entry.index > 1) {
        disc.index_marks.push_back({.track = cue.number,
                                    .index = entry.index,
                                    .block = static_cast<uint32_t>(entry.block)});
      }
    }
  }
  // No track follows to set this size, so the lead-out does.
  disc.tracks.back().size = static_cast<uint32_t>(layout.lead_out) - disc.tracks.back().start;
  // The end mark: WriteAtOnce() accepts no block from here on, and FlushAtOnce() completes the
  // session once `next` gets here.
  session.parts.push_back({.block = layout.lead_out, .track = kLeadOutTrack, .index = 1});
  AddOpenEndedTrack(disc, static_cast<uint32_t>(layout.lead_out), session_number);
  disc.catalog_number = {};
  if (layout.catalog_number) std::ranges::copy(*layout.catalog_number, disc.catalog_number.begin());
  // The first write is expected in the lead-in when its form takes data from the host, otherwise
  // at the first later part that does.
  session.next = NextHostBlock(session, kLeadInStart);
}

// The lead-in repeats its packs; the drive keeps one round of them.
void KeepLeadIn(const Request& request, ByteView rw) {
  // Adds the packs of one lead-in block to those of earlier blocks. For the packs A B C A B, the
  // first three are kept and the second A sets cd_text_complete, after which later blocks add
  // nothing.
  Disc& disc = request.disc;
  std::vector<cd::PackBytes> fresh;
  for (const cd::PackBytes& pack :
       cd::RwToPacks(std::span<const uint8_t, cd::kRwBlockSize>(rw.data(), cd::kRwBlockSize))) {
    if (disc.cd_text_complete) break;
    // True once a pack has been kept, be it from an earlier block or from this one; before that
    // there is no first pack to compare with.
    const bool round = disc.cd_text_packs + fresh.size() > 0;
    // The return of the first pack marks the next round. The limit of 8 * 256 = 2048 packs ends a
    // lead-in whose first pack does not return.
    if ((round && pack == disc.first_cd_text_pack) ||
        disc.cd_text_packs + fresh.size() == kMaxCdTextPacks) {
      disc.cd_text_complete = true;
      break;
    }
    if (!round) disc.first_cd_text_pack = pack;
    fresh.push_back(pack);
  }
  KeepCdTextPacks(request.files, disc, fresh);
}

// The user data of a data block, and its raw sector, in the form the part names.
void RecordBlock(const Request& request, const CuePart& part, int32_t block, ByteView data) {
  // Builds a full raw sector from whatever part of it the host sends, then stores it in the raw
  // file and, for data, its 2048 bytes of user data in the file of sectors as well. Reads of
  // either kind thus find the same block.
  std::array<uint8_t, kRawSectorSize> raw{};
  std::array<uint8_t, kSectorSize> user_data{};
  const cd::RawSector sector(raw);
  switch (part.data_form & cd::kMainDataMask) {
    case cd::kAudio:
    case cd::kRawMode1:
    case cd::kRawMode2: std::copy_n(data.data(), kRawSectorSize, raw.begin()); break;
    case cd::kMode1:
      // The host sends 2048 bytes of user data; the rest of the sector is computed, with `block`
      // giving the address in the header.
      cd::GenECCAndEDC_Mode1(cd::SectorUserData(data.data(), kSectorSize), block, sector);
      break;
    case cd::kXa:
      // The host's data begins behind sync and header, so it goes to byte 16 before the sector is
      // completed around it.
      std::copy_n(data.data(), cd::kMode2SectorSize, raw.begin() + kHeaderSize);
      cd::CompleteXaSector(sector, block);
      break;
    case cd::kMode2: {
      // Plain mode 2 gets a sync pattern and a header only; no EDC or ECC is computed for it.
      std::ranges::copy(cd::kSync, raw.begin());
      std::ranges::copy(cd::SectorHeader{block, 2}.Write(), raw.begin() + cd::kSync.size());
      std::copy_n(data.data(), cd::kMode2SectorSize, raw.begin() + kHeaderSize);
      break;
    }
    default: break;
  }
  if (block < 0) return;  // before block 0 the disc is not kept
  request.files.raw.Write(uint64_t(block) * kRawSectorSize, raw);
  if (cd::IsAudioForm(part.data_form)) return;
  // User data starts at byte 16 in mode 1 and at byte 24 in both kinds of mode 2, behind the
  // sub-header.
  const size_t at = part.data_form == cd::kMode1 || part.data_form == cd::kRawMode1
                        ? kUserDataAt
                        : kForm1UserDataAt;
  std::copy_n(raw.begin() + at, kSectorSize, user_data.begin());
  request.sectors.Write(uint64_t(block) * kSectorSize, user_data);
}

// 90 seconds at 75 blocks each.
constexpr int32_t kLeadOutBlocks = 6750;  // of a first session, which the host writes raw

// The Q channel and the R to W symbols of raw P to W.
std::array<uint8_t, cd::SubChannelQ::kSize> QOfRaw(ByteView pw) {
  constexpr int kQBit = 6;
  std::array<uint8_t, cd::SubChannelQ::kSize> q{};
  for (size_t i = 0; i < cd::kSubChannelSize; ++i) {
    // Each raw byte holds one bit of every channel, with Q in bit 6. The 96 bits are packed into
    // 12 bytes, highest bit first: byte 10 sets mask 0x20 in q[1].
    if (pw.U8(i) >> kQBit & 1) q[i / 8] |= 0x80 >> i % 8;
  }
  return q;
}

// Clears the P and Q bits of each byte, since those channels are handled apart from the packs.
cd::RwBlock RwOfRaw(ByteView pw) {
  cd::RwBlock rw{};
  for (size_t i = 0; i < rw.size(); ++i) rw[i] = pw.U8(i) & cd::kRwMask;
  return rw;
}

// Accepts a Q block of the lead-in: position mode in the low four bits, track number 0 and a
// matching CRC. The control bits above the mode are ignored, so 0x41 passes as well as 0x01. The
// CRC covers the first ten bytes and is stored high byte first.
bool IsLeadInQ(const std::array<uint8_t, cd::SubChannelQ::kSize>& q) {
  constexpr uint8_t kModeMask = 0x0F, kPositionMode = 1;
  constexpr size_t kCrcAt = 10;
  const uint16_t crc = cd::CalcSubChannelCRC(std::span(q).first(kCrcAt));
  return (q[0] & kModeMask) == kPositionMode && q[1] == 0 &&
         (q[kCrcAt] << 8 | q[kCrcAt + 1]) == crc;
}

// A new track, a new index, or the lead-out, as the host's Q channel announces it.
void FollowPosition(const Request& request, const cd::SubChannelQ& q, int32_t block) {
  Disc& disc = request.disc;
  AtOnceSession& session = disc.at_once;
  // The absolute time in Q must be that of the block being written, or positions taken from it
  // would be wrong.
  Refuse(q.block == block);
  // Once the lead-out has begun, no track can follow it.
  if (session.in_lead_out) return Refuse(q.track == kLeadOutTrack);
  if (q.track == kLeadOutTrack) {
    // The last track must have reached its index 1, because its size counts from there.
    Refuse(session.track > 0 && session.index > 0);
    Track& last = disc.tracks.back();
    last.size = static_cast<uint32_t>(block) - last.start;
    Refuse(last.size >= kShortestTrack);
    session.in_lead_out = true;
    // Replaces the end of the disc as the session's end. With a lead-out at 9000 the host has to
    // write up to block 15750 before FlushAtOnce() completes the session.
    session.parts.back().block = block + kLeadOutBlocks;
    AddOpenEndedTrack(disc, static_cast<uint32_t>(block), session.session);
    return;
  }
  if (q.track == session.track) {
    Refuse(q.control == disc.tracks.back().control);
    // The position moves on within the same index, so there is nothing to note.
    if (q.index == session.index) return;
    Refuse(q.index == session.index + 1);
    session.index = q.index;
    Track& track = disc.tracks.back();
    if (q.index == 1) {
      // Index 1 replaces the start that was set when the pause began. A pause from 9000 with index
      // 1 at 9150 gives start 9150 and pregap 150; track 1, with its pause from -150, gets start 0
      // and the same pregap.
      track.start = static_cast<uint32_t>(block);
      track.pregap = static_cast<uint32_t>(block - session.pause_start);
    } else {
      disc.index_marks.push_back(
          {.track = q.track, .index = q.index, .block = static_cast<uint32_t>(block)});
    }
    return;
  }
  // A new track: track 1 at -150 with its pause, each later one behind the one before.
  Refuse(q.track == session.track + 1 && q.index <= 1 && q.track <= kMaxTracks &&
         (session.track > 0 || (block == kProgramStart && q.index == 0)));
  if (session.track > 0) {
    // A track that never got beyond its pause cannot be followed by another.
    Refuse(session.index > 0);
    Track& previous = disc.tracks.back();
    previous.size = static_cast<uint32_t>(block) - previous.start;
    Refuse(previous.size >= kShortestTrack);
  }
  session.track = q.track;
  session.index = q.index;
  session.pause_start = block;
  // The start is unsigned, so the -150 of track 1 is raised to 0. For a track that opens with a
  // pause this value holds only until index 1 arrives.
  disc.tracks.push_back({.start = static_cast<uint32_t>(std::max(block, 0)),
                         .session = session.session,
                         .reserved = true,
                         .control = q.control});
}

// Takes one block of 2352 bytes of main data and 96 of raw sub-channels. Its Q channel decides
// first what the block is; only then is the data stored.
void RecordRawBlock(const Request& request, int32_t block, ByteView data) {
  Disc& disc = request.disc;
  const ByteView main = data.Sub(0, kRawSectorSize);
  const ByteView pw = data.Sub(kRawSectorSize);
  const auto q = QOfRaw(pw);
  if (block < kProgramStart) {
    // Of the lead-in only the CD-TEXT in R to W is kept; the main data is dropped.
    Refuse(IsLeadInQ(q));
    return KeepLeadIn(request, ByteView(RwOfRaw(pw)));
  }
  // Comes before the data is stored, because it may add the track that disc.tracks.back() gives
  // below.
  if (const auto position = cd::SubChannelQ::Parse(q)) {
    FollowPosition(request, *position, block);
  } else {
    const auto number = cd::SubChannelNumber::Parse(q);
    // A block without a position has to carry a catalog number or an ISRC, and only inside a
    // track: an ISRC is stored with the current one.
    Refuse(number && disc.at_once.track > 0 && !disc.at_once.in_lead_out);
    if (number->mode == cd::SubChannelNumber::kCatalogNumber) {
      std::ranges::copy(number->number, disc.catalog_number.begin());
    } else {
      std::ranges::copy(number->number, disc.tracks.back().isrc.begin());
    }
  }
  // The lead-out and the pause before block 0 are checked like other blocks, but their data is not
  // kept.
  if (disc.at_once.in_lead_out || block < 0) return;
  Track& track = disc.tracks.back();
  if (track.audio()) {
    request.files.raw.Write(uint64_t(block) * kRawSectorSize, main);
    KeepRwChannels(request.files, block, RwOfRaw(pw));
    return;
  }
  constexpr size_t kModeByte = 15;
  // Q only tells data from audio, so the mode comes from the sector's own header: 12 bytes of sync
  // and 3 of time put it at byte 15.
  const bool mode2 = main.U8(kModeByte) == 2;
  track.mode2 = mode2;
  const CuePart part{.data_form = static_cast<uint8_t>(mode2 ? cd::kRawMode2 : cd::kRawMode1)};
  RecordBlock(request, part, block, main);
}

void Complete(const Request& request) {
  Disc& disc = request.disc;
  AtOnceSession& session = disc.at_once;
  for (Track& track : disc.tracks) {
    // Passes over the open-ended track behind the lead-out, which is not reserved.
    if (!track.reserved || track.closed) continue;
    // WriteAtOnce() may have left a smaller count; with the session complete, the whole size
    // counts as recorded.
    track.recorded = track.size;
    track.closed = true;
    request.sectors.Extend(track.end());
    request.files.raw.Extend(track.end());
  }
  session.active = false;
  CloseSession(request, !request.drive.parameters.next_session_allowed);
}

}  // namespace

Reply SendCueSheet(const Request& request) {
  RequireWritable(request);
  Require(!request.drive.traits.track_at_once_only, Sense::InvalidOpcode);
  Disc& disc = request.disc;
  Require(disc.Is(Profile::CdR, Profile::CdRw), Sense::CannotWriteIncompatibleFormat);
  const auto command = mmc::SendCueSheetCommand::Parse(request.cdb);
  Require(command.size == request.data.size(), Sense::ParameterListLengthError);
  // The layout can be set once only, on a blank disc, and not while written data still waits in
  // the cache.
  Require(request.drive.parameters.type == Type::SessionAtOnce && disc.is_blank() &&
              !disc.at_once.active && !request.drive.cache_dirty,
          Sense::CommandSequenceError);
  const std::optional<cd::CueSheet> sheet = cd::CueSheet::Parse(request.data);
  Refuse(sheet.has_value());
  const CueLayout layout = CheckCueSheet(sheet->entries, disc);
  // A test write runs through all the checks above, so a bad sheet fails there, too, but the disc
  // stays blank.
  if (!request.is_test_write()) ApplyCueLayout(request, layout);
  return {};
}

Reply WriteAtOnce(const Request& request) {
  Disc& disc = request.disc;
  AtOnceSession& session = disc.at_once;
  // Addresses of the lead-in and the pause are negative and arrive as unsigned numbers: 0xFFFFFF6A
  // is block -150.
  const auto first = static_cast<int32_t>(request.block());
  const int32_t end = first + static_cast<int32_t>(request.count());
  // Blocks must follow each other without a gap or a repeat, and must not pass the end mark.
  Require(first == session.next && end <= session.parts.back().block,
          Sense::InvalidAddressForWrite);
  if (session.raw) {
    constexpr uint32_t kRawBlock = kRawSectorSize + cd::kSubChannelSize;
    Require(request.data.size() == uint64_t{request.count()} * kRawBlock, Sense::InvalidFieldInCdb);
    for (int32_t block = first; block < end; ++block) {
      RecordRawBlock(request, block,
                     request.data.Sub(uint64_t(block - first) * kRawBlock, kRawBlock));
    }
    // In raw mode the host sends every block, so there are no parts to skip as there are below.
    session.next = end;
  } else {
    const uint32_t size = PartAt(session, first).host_block_size;
    // One write, one size of block, and no block that the drive makes itself.
    for (int32_t block = first; block < end; ++block) {
      Require(PartAt(session, block).host_block_size == size, Sense::InvalidAddressForWrite);
    }
    Require(request.data.size() == uint64_t{request.count()} * size, Sense::InvalidFieldInCdb);
    // Samples without sub-channels are kept as they come, so a run of them goes to the file in
    // one piece.
    const auto is_bare_samples = [&](int32_t block) {
      const CuePart& part = PartAt(session, block);
      // Blocks before 0 are left out because they have no place in the file, and their offset
      // would be negative.
      return block >= 0 && size == kRawSectorSize && part.track != CueSheetEntry::kLeadIn &&
             (part.data_form & cd::kMainDataMask) == cd::kAudio;
    };
    for (int32_t block = first; block < end;) {
      const CuePart& part = PartAt(session, block);
      const ByteView data = request.data.Sub(uint64_t(block - first) * size, size);
      if (is_bare_samples(block)) {
        // A run may cross from one audio track into the next, since the offset in the file depends
        // on the block alone. A write of 32 such blocks becomes one of 75264 bytes.
        int32_t run_end = block + 1;
        while (run_end < end && is_bare_samples(run_end)) ++run_end;
        const ByteView run =
            request.data.Sub(uint64_t(block - first) * size, uint64_t(run_end - block) * size);
        request.files.raw.Write(uint64_t(block) * kRawSectorSize, {run.data(), run.size()});
        block = run_end;
        continue;
      }
      if (part.track == CueSheetEntry::kLeadIn) {
        // The CD-TEXT symbols are the last bytes of a lead-in block, whatever stands in front of
        // them.
        KeepLeadIn(request, data.Sub(size - cd::kRwBlockSize));
      } else {
        RecordBlock(request, part, block, data);
      }
      ++block;
    }
    // Skips pauses that the drive makes, so the host's next write has to begin behind them.
    session.next = NextHostBlock(session, end);
  }
  for (Track& track : disc.tracks) {
    if (track.reserved && !track.closed && end > static_cast<int32_t>(track.start)) {
      // One write can reach past the end of a track, hence the limit. For start 1000 and size 500,
      // a write that ends at 1200 gives 200 and one that ends at 1600 gives 500. The pause before
      // the start does not count.
      track.recorded = std::min<uint32_t>(track.size, static_cast<uint32_t>(end) - track.start);
    }
  }
  request.drive.cache_dirty = true;
  return {};
}

// A flush in the middle of the session changes nothing; the session is closed only when the last
// block expected from the host has been written.
void FlushAtOnce(const Request& request) {
  const AtOnceSession& session = request.disc.at_once;
  if (session.next == session.parts.back().block) Complete(request);
}

// Raw writing: the layout grows from the Q channel of what the host sends.
void BeginRawSession(const Request& request) {
  Require(!request.drive.traits.track_at_once_only, Sense::IllegalModeForTrack);
  Require(request.drive.parameters.block_type == mmc::WriteParametersPage::kRawWithRawPw,
          Sense::IllegalModeForTrack);
  Disc& disc = request.disc;
  Require(disc.Is(Profile::CdR, Profile::CdRw) && disc.is_blank(), Sense::CommandSequenceError);
  // The tracks are cleared next, so the session number has to be saved first.
  const uint32_t session_number = disc.tracks.back().session;
  disc.tracks.clear();
  disc.index_marks.clear();
  disc.catalog_number = {};
  AtOnceSession& session = disc.at_once;
  // The assignment also resets what an earlier session left. The host writes from the very start
  // of the lead-in.
  session = {.active = true,
             .raw = true,
             .next = kLeadInStart,
             .lead_in_start = kLeadInStart,
             .session = session_number};
  // Until the lead-out shows, the session may reach to the end of the disc.
  session.parts.push_back({.block = kLeadInStart});
  session.parts.push_back(
      {.block = static_cast<int32_t>(disc.capacity + disc.overburn), .track = kLeadOutTrack});
}

}  // namespace vorx::test
