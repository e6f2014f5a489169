/*
 * Derives from the simulated disc's tracks what lies beside the main data of a CD, and keeps its
 * CD-TEXT and cue sheet files. PositionOf() maps a block to its track and index; QOf() builds the
 * Q channel on that, and RawSubChannelOf() adds the other channels, while LeadInQOf() gives the
 * table of contents. KeepCdTextPacks() and CdTextPacks() share a file whose number of valid packs
 * is held in Disc alone. WriteCueFile() describes the closed tracks and takes their texts from
 * those packs.
 */
#include "tests/support/simulated_drive/device/cd_layout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "formats/cd/sub_channel_numbers.h"

namespace vorx::test {
namespace {

using cd::SubChannelNumber;

// The Q channel gives a number in one block of each hundred, in its own place for each number.
constexpr int32_t kNumberPeriod = 100;
// Blocks 10, 110 and 210 have the catalog number's place, and 60, 160 and 260 that of the ISRC, so
// neither hides the other.
constexpr int32_t kCatalogNumberSlot = 10;
constexpr int32_t kIsrcSlot = 60;
// The 96 bits of one channel, packed into 12 bytes.
constexpr size_t kChannelSize = cd::kSubChannelSize / 8;

// The pause in front of a track reaches back to the track before it, or to block -150.
int32_t PauseStart(const Track& track) {
  // Signed, because the pause of track 1 lies before block 0: start 0 with a pregap of 150 gives
  // -150.
  return static_cast<int32_t>(track.start) - static_cast<int32_t>(track.pregap);
}

uint8_t IndexAt(const Disc& disc, uint32_t track_number, uint32_t block) {
  uint8_t index = 1;
  for (const IndexMark& mark : disc.index_marks) {
    // The highest index reached wins, so the marks may be in any order. With index 2 at 5000 and
    // index 3 at 7000, block 6000 has index 2; without marks it is 1.
    if (mark.track == track_number && mark.block <= block) index = std::max(index, mark.index);
  }
  return index;
}

std::optional<std::string> TextOf(std::span<const char> field) {
  // A zero in front means that no number was set. Otherwise the whole field is the text, with no
  // terminator.
  if (field.empty() || field[0] == 0) return std::nullopt;
  return std::string(field.begin(), field.end());
}

// The time within the bin file, without the two seconds of pause before block 0: block 4575 is
// 01:01:00.
std::string Time(uint32_t block) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", block / (60 * cd::kFramesPerSecond),
                block / cd::kFramesPerSecond % 60, block % cd::kFramesPerSecond);
  return text;
}

// Cue sheet files hold Latin-1; a quote would end the text.
std::string Unquoted(std::string_view latin1) {
  std::string text(latin1);
  std::erase(text, '"');
  return text;
}

// The strings of a pack type in the first single-byte block, by track: 0 for the album. A tab
// repeats the string before it.
std::map<uint32_t, std::string> TextsOf(const std::vector<cd::CdTextPack>& packs, uint8_t type,
                                        uint32_t last_track) {
  constexpr char kSameAsBefore[] = "\t";
  std::string bytes;
  std::optional<uint8_t> block;
  std::optional<uint32_t> first_track;
  for (const cd::CdTextPack& pack : packs) {
    if (pack.double_byte) continue;
    if (!block) block = pack.block;
    // Other blocks repeat the texts in other languages; the first one found decides which is read.
    if (pack.block != *block || pack.type != type) continue;
    // The first pack of the type tells which track its first string belongs to; after that each
    // terminator moves on by one track.
    if (!first_track) first_track = pack.track;
    bytes.append(pack.text.begin(), pack.text.end());
  }
  std::map<uint32_t, std::string> texts;
  std::string previous;
  size_t from = 0;
  for (uint32_t track = first_track.value_or(0); track <= last_track && from < bytes.size();
       ++track) {
    // A string can run across packs, which is why they are joined first. One without a terminator
    // takes the rest of the bytes.
    const size_t end = std::min(bytes.find('\0', from), bytes.size());
    std::string text = bytes.substr(from, end - from);
    if (text == kSameAsBefore) text = previous;
    if (!text.empty()) texts[track] = text;
    // Set after the tab has been replaced, so that tabs in a row work: "A", tab, tab gives "A" to
    // three tracks.
    previous = text;
    from = end + 1;
  }
  return texts;
}

}  // namespace

// A track covers its pause and its own blocks up to its end. Blocks that no track covers, such as
// those of a lead-out, have no position.
std::optional<CdPosition> PositionOf(const Disc& disc, int32_t block) {
  for (uint32_t i = 0; i < disc.tracks.size(); ++i) {
    const Track& track = disc.tracks[i];
    if (block < PauseStart(track) || block >= static_cast<int32_t>(track.end())) continue;
    if (block < static_cast<int32_t>(track.start)) {
      // In a pause the frames count down to index 1: 150 blocks before the start gives 150, the
      // block just before it gives 1.
      return CdPosition{i, 0, static_cast<uint32_t>(static_cast<int32_t>(track.start) - block)};
    }
    const uint32_t at = static_cast<uint32_t>(block);
    return CdPosition{i, IndexAt(disc, i + 1, at), at - track.start};
  }
  return std::nullopt;
}

// Describes the first session only. It needs a track of that session, with those tracks first in
// the list, and a block not before kLeadInStart.
std::array<uint8_t, cd::SubChannelQ::kSize> LeadInQOf(const Disc& disc, int32_t block) {
  enum : uint8_t { kFirstTrack = 0xA0, kLastTrack = 0xA1, kLeadOut = 0xA2 };
  constexpr uint8_t kPositionAdr = 1;
  constexpr int kRepeats = 3;
  constexpr uint8_t kCdRomXaDiscType = 0x20;
  constexpr size_t kPoint = 2, kTime = 3, kPointTime = 7, kCrc = 10;
  struct Point {
    uint8_t point;
    uint8_t control;
    std::array<uint8_t, 3> time;
  };
  std::vector<Point> points;
  const uint32_t session_tracks = std::ranges::count(disc.tracks, 1u, &Track::session);
  const Track& first = disc.tracks[0];
  const Track& last = disc.tracks[session_tracks - 1];
  for (uint32_t i = 0; i < session_tracks; ++i) {
    const Track& track = disc.tracks[i];
    points.push_back({cd::ToBcd(static_cast<int>(i + 1)), track.control,
                      cd::BlockToBcdTime(static_cast<int32_t>(track.start))});
  }
  points.push_back({kFirstTrack,
                    first.control,
                    {cd::ToBcd(1), static_cast<uint8_t>(first.mode2 ? kCdRomXaDiscType : 0), 0}});
  points.push_back({kLastTrack, last.control, {cd::ToBcd(static_cast<int>(session_tracks)), 0, 0}});
  points.push_back({kLeadOut, last.control, cd::BlockToBcdTime(static_cast<int32_t>(last.end()))});

  // Each point stays for three blocks, then the list starts again. Two tracks make five points and
  // a cycle of 15 blocks; the eighth block has 7 / 3 = 2, which is the point 0xA0.
  const Point& point = points[(block - kLeadInStart) / kRepeats % points.size()];
  std::array<uint8_t, cd::SubChannelQ::kSize> q{};
  // q[1] stays 0, the track number that marks the lead-in.
  q[0] = static_cast<uint8_t>(point.control << 4 | kPositionAdr);
  q[kPoint] = point.point;
  std::ranges::copy(cd::BlockToBcdTime(block), &q[kTime]);
  std::ranges::copy(point.time, &q[kPointTime]);
  // Computed last, since it covers the ten bytes filled in above.
  const uint16_t crc = cd::CalcSubChannelCRC(std::span(q).first(kCrc));
  q[kCrc] = static_cast<uint8_t>(crc >> 8);
  q[kCrc + 1] = static_cast<uint8_t>(crc);
  return q;
}

std::optional<std::string> CatalogNumberOf(const Disc& disc) { return TextOf(disc.catalog_number); }
std::optional<std::string> IsrcOf(const Track& track) { return TextOf(track.isrc); }

std::array<uint8_t, cd::SubChannelQ::kSize> QOf(const Disc& disc, int32_t block) {
  const std::optional<CdPosition> position = PositionOf(disc, block);
  // A block outside the tracks reads as lead-out, counted from the end of the last track. The
  // count stays at 0 for blocks before that end.
  if (!position) {
    const uint8_t control = disc.tracks.empty() ? 0 : disc.tracks.back().control;
    const int32_t end = disc.tracks.empty() ? 0 : static_cast<int32_t>(disc.tracks.back().end());
    return cd::SubChannelQ{.control = control,
                           .track = kLeadOutTrack,
                           .track_frames = static_cast<uint32_t>(std::max(0, block - end)),
                           .block = block}
        .Write();
  }
  const Track& track = disc.tracks[position->track_index];
  // The remainder of a negative block is negative, so it is shifted up: block -40 gets slot 60.
  const int32_t slot = (block % kNumberPeriod + kNumberPeriod) % kNumberPeriod;
  const auto frame = static_cast<uint8_t>(cd::FromBcd(cd::BlockToBcdTime(block)[2]));
  const auto number = [&](SubChannelNumber::Mode mode, const std::string& text) {
    return *SubChannelNumber{.control = track.control, .mode = mode, .number = text, .frame = frame}
                .Write();
  };
  // A number takes the place of the position in its block, but still carries the frame of the
  // absolute time.
  if (const auto catalog = CatalogNumberOf(disc); catalog && slot == kCatalogNumberSlot) {
    return number(SubChannelNumber::kCatalogNumber, *catalog);
  }
  // The ISRC is left out in the pause, where the position is given instead.
  if (const auto isrc = IsrcOf(track); isrc && slot == kIsrcSlot && position->index > 0) {
    return number(SubChannelNumber::kIsrc, *isrc);
  }
  return cd::SubChannelQ{.control = track.control,
                         .track = static_cast<uint8_t>(position->track_index + 1),
                         .index = position->index,
                         .track_frames = position->track_frames,
                         .block = block}
      .Write();
}

std::array<uint8_t, cd::kSubChannelSize> RawSubChannelOf(const Disc& disc, int32_t block) {
  std::array<uint8_t, cd::kSubChannelSize> channels{};
  const std::optional<CdPosition> position = PositionOf(disc, block);
  // P is set throughout a pause and clear elsewhere. R to W stay zero here.
  if (position && position->index == 0) std::fill_n(channels.begin(), kChannelSize, 0xFF);
  std::ranges::copy(QOf(disc, block), channels.begin() + kChannelSize);
  // Spreads the packed channels, 12 bytes each, into 96 bytes with one bit of each channel, so
  // both must be filled in before.
  cd::ConvertPackedToRawSubChannel(channels);
  return channels;
}

std::vector<cd::PackBytes> CdTextPacks(const DiscFiles& files, const Disc& disc) {
  std::vector<cd::PackBytes> packs(disc.cd_text_packs);
  std::ifstream file(files.cd_text, std::ios::binary);
  for (cd::PackBytes& pack : packs) file.read(reinterpret_cast<char*>(pack.data()), pack.size());
  return packs;
}

void KeepCdTextPacks(const DiscFiles& files, Disc& disc, std::span<const cd::PackBytes> packs) {
  if (packs.empty()) return;
  // Opening for reading and writing keeps the packs already there but fails when there is no file;
  // the second open then creates it.
  std::fstream file(files.cd_text, std::ios::binary | std::ios::in | std::ios::out);
  if (!file.is_open()) file.open(files.cd_text, std::ios::binary | std::ios::out);
  // The place follows from the count, so anything left in the file beyond the counted packs is
  // overwritten.
  file.seekp(uint64_t{disc.cd_text_packs} * cd::CdTextPack::kSize);
  for (const cd::PackBytes& pack : packs) {
    file.write(reinterpret_cast<const char*>(pack.data()), pack.size());
  }
  Require(file.good(), Sense::InternalFailure);
  // Raised only after a good write, so a failure does not count packs that are not there.
  disc.cd_text_packs += packs.size();
}

void WriteCueFile(const Disc& disc, const DiscFiles& files) {
  std::error_code ignored;
  // The first track that is not closed ends the list; no track from there on is written to the cue
  // sheet.
  const auto closed =
      std::ranges::find_if(disc.tracks, [](const Track& track) { return !track.closed; });
  const size_t count = closed - disc.tracks.begin();
  if (count == 0) {
    // Without a closed track, a cue sheet from earlier would describe tracks that are gone.
    std::filesystem::remove(files.cue, ignored);
    return;
  }
  std::vector<cd::CdTextPack> packs;
  for (const cd::PackBytes& pack : CdTextPacks(files, disc)) {
    if (auto parsed = cd::CdTextPack::Parse(pack)) packs.push_back(*parsed);
  }
  const auto titles = TextsOf(packs, cd::CdTextPack::kTitle, count);
  const auto performers = TextsOf(packs, cd::CdTextPack::kPerformer, count);
  const auto texts = [&](std::ofstream& cue, uint32_t track, const char* indent) {
    if (titles.contains(track)) cue << indent << "TITLE \"" << Unquoted(titles.at(track)) << "\"\n";
    if (performers.contains(track)) {
      cue << indent << "PERFORMER \"" << Unquoted(performers.at(track)) << "\"\n";
    }
  };

  std::ofstream cue(files.cue,
                    std::ios::trunc | std::ios::binary);  // the same lines on each system
  if (const auto catalog = CatalogNumberOf(disc)) cue << "CATALOG " << *catalog << "\n";
  if (disc.cd_text_packs > 0) {
    cue << "CDTEXTFILE \"" << files.cd_text.filename().string() << "\"\n";
  }
  // Track 0 stands for the album, whose texts belong in front of the first TRACK line.
  texts(cue, 0, "");
  cue << "FILE \"" << files.bin.filename().string() << "\" BINARY\n";
  for (size_t i = 0; i < count; ++i) {
    const Track& track = disc.tracks[i];
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", i + 1);
    cue << "  TRACK " << number
        << (track.audio() ? " AUDIO\n"
            : track.mode2 ? " MODE2/2352\n"
                          : " MODE1/2352\n");
    constexpr uint8_t kCopyPermitted = 0x02, kPreEmphasis = 0x01;
    if (track.audio() && track.control & (kCopyPermitted | kPreEmphasis)) {
      cue << "    FLAGS" << (track.control & kCopyPermitted ? " DCP" : "")
          << (track.control & kPreEmphasis ? " PRE" : "") << "\n";
    }
    if (const auto isrc = IsrcOf(track)) cue << "    ISRC " << *isrc << "\n";
    texts(cue, i + 1, "    ");
    // The bin file begins at block 0, so a pause from -150 is cut to 0. Track 1 with its start at
    // 0 then gets no INDEX 00 line.
    const int32_t pause = std::max(PauseStart(track), 0);
    if (pause < static_cast<int32_t>(track.start)) {
      cue << "    INDEX 00 " << Time(static_cast<uint32_t>(pause)) << "\n";
    }
    cue << "    INDEX 01 " << Time(track.start) << "\n";
    for (const IndexMark& mark : disc.index_marks) {
      if (mark.track != i + 1) continue;
      std::snprintf(number, sizeof number, "%02u", mark.index);
      cue << "    INDEX " << number << " " << Time(mark.block) << "\n";
    }
  }
  Require(cue.good(), Sense::InternalFailure);
}

}  // namespace vorx::test
