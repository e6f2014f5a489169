#include "formats/mmc/atip.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

constexpr std::array<uint8_t, 3> kLeadInStart = {97, 26, 66};
constexpr uint8_t kDataTrackControl = 0x14;  // ADR 1, data, recorded without interruption
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr uint32_t kDvdDataAreaStart = 0x30000;

void Put(Reply& reply, size_t at, const auto& bytes) { std::ranges::copy(bytes, &reply[at]); }

Reply WithLength(Reply reply) {
  WriteBigEndian16(&reply[0], reply.size() - 2);
  return reply;
}

bool IsComplete(const Disc& disc) {
  return disc.finalized || (disc.is_overwritable() && disc.formatted);
}

// The tracks of closed sessions: all that a player sees.
std::span<const Track> FixedTracks(const Disc& disc) {
  if (IsComplete(disc)) return disc.tracks;
  return {disc.tracks.begin(),
          std::ranges::find(disc.tracks, disc.tracks.back().session, &Track::session)};
}

uint32_t FirstTrackOfSession(const Disc& disc, uint32_t session) {
  return std::ranges::find(disc.tracks, session, &Track::session) - disc.tracks.begin() + 1;
}

uint8_t DiscAndSessionStatus(const Disc& disc) {
  enum { kEmpty = 0, kIncomplete = 1, kComplete = 2, kOther = 3, kCompleteSession = 3 };
  if (disc.is_blank()) return kEmpty;
  if (IsComplete(disc)) {
    const bool random_only = disc.is_overwritable() && disc.profile != Profile::DvdRwOverwrite;
    return kCompleteSession << 2 | (random_only ? kOther : kComplete);
  }
  const Track& last = disc.tracks.back();
  const bool empty_session =
      last.recorded == 0 && FirstTrackOfSession(disc, last.session) == disc.tracks.size();
  return (empty_session ? kEmpty : kIncomplete) << 2 | kIncomplete;
}

// The index of the track that the command block addresses.
uint32_t AddressedTrack(const Request& request) {
  enum { kByBlock, kByTrack, kBySession };
  const Disc& disc = request.disc;
  const uint32_t address = request.cdb.Be32(2);
  uint32_t number = 0;
  switch (request.cdb.U8(1) & 0x03) {
    case kByBlock:
      Require(address < disc.capacity, Sense::BlockOutOfRange);
      number =
          std::ranges::upper_bound(disc.tracks, address, {}, &Track::start) - disc.tracks.begin();
      break;
    case kByTrack:
      number = address == 0xFF && !disc.finalized ? disc.tracks.size() : address;
      break;
    case kBySession: number = FirstTrackOfSession(disc, address); break;
  }
  Require(number >= 1 && number <= disc.tracks.size(), Sense::InvalidFieldInCdb);
  return number - 1;
}

void AppendTocEntry(Reply& reply, uint8_t number, uint32_t block, bool msf) {
  reply.insert(reply.end(), {0, kDataTrackControl, number, 0, 0, 0, 0, 0});
  if (msf) {
    Put(reply, reply.size() - 3, ToMsf(block));
  } else {
    WriteBigEndian32(&reply[reply.size() - 4], block);
  }
}

Reply FormattedToc(std::span<const Track> tracks, uint8_t first, bool msf) {
  Require(first <= tracks.size() || first == kLeadOutTrack, Sense::InvalidFieldInCdb);
  Reply reply = {0, 0, 1, static_cast<uint8_t>(tracks.size())};
  for (size_t number = std::max<size_t>(first, 1); number <= tracks.size(); ++number) {
    AppendTocEntry(reply, number, tracks[number - 1].start, msf);
  }
  AppendTocEntry(reply, kLeadOutTrack, tracks.back().end(), msf);
  return reply;
}

Reply SessionToc(const Disc& disc, uint8_t last_session, bool msf) {
  Reply reply = {0, 0, 1, last_session};
  const uint32_t number = FirstTrackOfSession(disc, last_session);
  AppendTocEntry(reply, number, disc.tracks[number - 1].start, msf);
  return reply;
}

Reply FullToc(const Disc& disc, uint8_t last_session) {
  Reply reply = {0, 0, 1, last_session};
  for (uint8_t session = 1; session <= last_session; ++session) {
    const auto add = [&](uint8_t point, std::array<uint8_t, 3> p) {
      reply.insert(reply.end(),
                   {session, kDataTrackControl, 0, point, 0, 0, 0, 0, p[0], p[1], p[2]});
    };
    const uint8_t first = FirstTrackOfSession(disc, session);
    const uint8_t last = FirstTrackOfSession(disc, session + 1) - 1;
    add(0xA0, {first, static_cast<uint8_t>(disc.tracks[first - 1].mode2 ? 0x20 : 0), 0});
    add(0xA1, {last, 0, 0});
    add(0xA2, ToMsf(disc.tracks[last - 1].end()));
    for (uint8_t number = first; number <= last; ++number) {
      add(number, ToMsf(disc.tracks[number - 1].start));
    }
  }
  return reply;
}

Reply Atip(const Disc& disc) {
  Require(disc.Is(Profile::CdR, Profile::CdRw), Sense::InvalidFieldInCdb);
  const bool rewritable = disc.profile == Profile::CdRw;
  const mmc::Atip atip{
      // Writing power 5, for unrestricted use; a high-speed CD-RW with valid A1, or a CD-R A+.
      .special1 = {0xD0, 0x40, static_cast<uint8_t>(rewritable ? 0xCC : 0x98)},
      .lead_in_start = kLeadInStart,
      .last_lead_out_start = ToMsf(disc.capacity),
      .additional1 = {static_cast<uint8_t>(rewritable ? 0x24 : 0), 0, 0},  // 4x to 10x
      .special4 = mmc::Atip::Group{},
  };
  return atip.Write();
}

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
  Reply reply(4 + kSectorSize);
  reply[4] = BookType(disc) << 4 | 1;
  reply[6] = (disc.layers == 2 ? 0x30 : 0) | (disc.is_pressed() ? 1 : disc.is_erasable() ? 4 : 2);
  WriteBigEndian32(&reply[8], kDvdDataAreaStart);
  WriteBigEndian32(&reply[12], kDvdDataAreaStart + disc.capacity - 1);
  if (disc.layers == 2) WriteBigEndian32(&reply[16], kDvdDataAreaStart + disc.layer0_capacity - 1);
  if (disc.is_dvd_plus_r() || disc.profile == Profile::DvdPlusRw) {
    Put(reply, 23, std::string_view("SIMULATE001"));  // manufacturer and media type
  }
  return reply;
}

Reply DvdStructure(const Disc& disc, uint8_t format) {
  enum { kPhysical = 0x00, kCopyright = 0x01, kPreRecorded = 0x0E, kLayerBoundary = 0x20 };
  if (format == kPhysical) return DvdPhysicalFormat(disc);
  if (format == kCopyright) return Reply(8);
  if (format == kPreRecorded &&
      (disc.is_sequential_dvd_minus() || disc.profile == Profile::DvdRwOverwrite)) {
    Reply reply(68);
    for (uint8_t field = 0; field < 5; ++field) reply[4 + 8 * field] = field + 1;
    Put(reply, 21, std::string_view("SIMULA"));
    Put(reply, 29, std::string_view("TED001"));
    return reply;
  }
  Require(format == kLayerBoundary && disc.layers == 2, Sense::InvalidFieldInCdb);
  Reply reply(12);
  reply[4] = disc.layer_break_set << 7;
  WriteBigEndian32(&reply[8], disc.layer0_capacity);
  return reply;
}

Reply BdDiscInformation(const Disc& disc) {
  Reply reply(4 + 4096);
  Put(reply, 4, std::string_view("DI"));
  Put(reply, 12, std::string_view(disc.is_pressed() ? "BDO" : disc.is_erasable() ? "BDW" : "BDR"));
  reply[16] = disc.layers << 4 | (disc.is_pressed() ? 1 : disc.is_erasable() ? 4 : 2);
  return reply;
}

}  // namespace

std::array<uint8_t, 3> ToMsf(int32_t block) {
  const int32_t frames = block + 150;
  return {static_cast<uint8_t>(frames / (60 * 75)), static_cast<uint8_t>(frames / 75 % 60),
          static_cast<uint8_t>(frames % 75)};
}

Reply ReadCapacity(const Request& request) {
  const std::span<const Track> tracks = FixedTracks(request.disc);
  const uint32_t blocks = request.disc.has_pseudo_overwrite() ? request.disc.capacity
                          : tracks.empty()                    ? 0
                                                              : tracks.back().end();
  Reply reply(8);
  WriteBigEndian32(&reply[0], blocks ? blocks - 1 : 0);
  WriteBigEndian32(&reply[4], kSectorSize);
  return reply;
}

Reply ReadDiscInformation(const Request& request) {
  enum { kNotFormatted = 0, kFormatStopped = 1, kFormatRunning = 2, kFormatComplete = 3 };
  Require((request.cdb.U8(1) & 0x07) == 0, Sense::InvalidFieldInCdb);
  const Disc& disc = request.disc;
  const uint32_t sessions = disc.tracks.back().session;
  Reply reply(34);
  reply[2] = disc.is_erasable() << 4 | DiscAndSessionStatus(disc);
  reply[3] = 1;
  reply[4] = sessions;
  reply[5] = FirstTrackOfSession(disc, sessions);
  reply[6] = disc.tracks.size();
  reply[7] = 0x20;  // for unrestricted use
  if (disc.profile == Profile::DvdPlusRw) {
    reply[7] |= disc.formatting             ? kFormatRunning
                : disc.format_quarters == 4 ? kFormatComplete
                : disc.formatted            ? kFormatStopped
                                            : kNotFormatted;
  }
  if (disc.is_cd()) {
    reply[8] = FixedTracks(disc).empty() ? 0xFF : disc.tracks[0].mode2 ? 0x20 : 0x00;
    std::fill_n(&reply[16], 8, disc.finalized ? 0xFF : 0);
    if (!disc.finalized) {
      Put(reply, 17, kLeadInStart);
      Put(reply, 21, ToMsf(disc.capacity));
    }
  }
  return WithLength(reply);
}

Reply ReadTrackInformation(const Request& request) {
  const Disc& disc = request.disc;
  Reply reply(48);
  uint32_t index = AddressedTrack(request);
  if (const bool first_open = request.cdb.U8(1) & 0x04; first_open) {
    while (index < disc.tracks.size() && disc.tracks[index].closed) ++index;
    if (index == disc.tracks.size()) {
      reply[2] = reply[3] = reply[32] = reply[33] = 0xFF;
      return WithLength(reply);
    }
  }
  const Track& track = disc.tracks[index];
  const bool blank = disc.is_overwritable() ? !disc.formatted : track.recorded == 0;
  const bool appendable = !track.closed && !disc.is_overwritable();
  const uint8_t data_mode = blank && disc.is_cd() ? 0xF : track.mode2 ? 2 : 1;
  reply[2] = index + 1;
  reply[3] = track.session;
  reply[5] = disc.is_dvd_plus_r() ? 7 : 4;
  reply[6] = track.reserved << 7 | blank << 6 | (disc.is_bd() && appendable) << 5 | data_mode;
  reply[7] = (!disc.is_cd() && !blank) << 1 | appendable;
  WriteBigEndian32(&reply[8], track.start);
  if (appendable) {
    WriteBigEndian32(&reply[12], track.next_writable());
    WriteBigEndian32(&reply[16], track.size - std::min(track.size, track.recorded));
  }
  if (!disc.is_cd()) WriteBigEndian32(&reply[20], disc.packet_size());
  WriteBigEndian32(&reply[24], track.size);
  if (!disc.is_cd() && !blank) WriteBigEndian32(&reply[28], track.next_writable() - 1);
  return WithLength(reply);
}

Reply ReadToc(const Request& request) {
  enum { kToc = 0, kSessions = 1, kFullToc = 2, kAtip = 4 };
  const Disc& disc = request.disc;
  const int format = request.cdb.U8(2) & 0x0F;
  const bool msf = request.cdb.U8(1) & 0x02;
  if (format == kAtip) return Atip(disc);

  const std::span<const Track> tracks = FixedTracks(disc);
  Require(!tracks.empty(), Sense::InvalidFieldInCdb);
  if (format == kToc) return WithLength(FormattedToc(tracks, request.cdb.U8(6), msf));
  if (format == kSessions) return WithLength(SessionToc(disc, tracks.back().session, msf));
  Require(format == kFullToc && disc.is_cd(), Sense::InvalidFieldInCdb);
  return WithLength(FullToc(disc, tracks.back().session));
}

Reply ReadDiscStructure(const Request& request) {
  const Disc& disc = request.disc;
  const uint8_t format = request.cdb.U8(7);
  const bool asks_for_bd = (request.cdb.U8(1) & 0x0F) == 1;
  Require(!disc.is_cd() && asks_for_bd == disc.is_bd(), Sense::CannotReadIncompatibleFormat);
  Require(request.cdb.U8(6) < disc.layers, Sense::InvalidFieldInCdb);
  if (disc.is_dvd()) return WithLength(DvdStructure(disc, format));
  Require(format == 0, Sense::InvalidFieldInCdb);
  return WithLength(BdDiscInformation(disc));
}

}  // namespace vorx::test
