// MPEG files as Video CD tracks: where their sectors lie, what a scan learns of them, and the
// sectors that a burn reads.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <tuple>

#include "audiovideo/vcd/mpeg_byte_reader.h"
#include "audiovideo/vcd/mpeg_filter.h"
#include "audiovideo/vcd/mpeg_scanner.h"
#include "audiovideo/vcd/mpeg_simple_reader.h"
#include "audiovideo/vcd/scanned_sectors.h"
#include "audiovideo/vcd/video_cd_item.h"
#include "audiovideo/vcd/video_encoding.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/files/portable_file.h"
#include "support/errors/error_list.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/audiovideo/vcd/scan_expectations.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Eight bytes of sub header, 2324 of MPEG data and four zero bytes: 2336 in all.
constexpr uint32_t kSectorSize = CVCDFileItem::kSectorSize;

// Every Write goes to the same clip.mpg, so a test has one such file at a time. Loops over several
// contents therefore open the file inside their body, where it is closed before the next content
// is written.
class VideoCdTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& content) { return folder_.Write("clip.mpg", content); }

  TempFolder folder_;
};

using ReaderTest = VideoCdTest;

// Filler moves the ten bytes behind it across the edge of the buffer: with split 0 the first code
// starts right after kBufferSize bytes, with 1 to 3 it is cut in two, and with 4 it ends exactly
// at the edge.
TEST_F(ReaderTest, FindsStartCodesAcrossTheEndsOfItsReadsAndThenEndsForGood) {
  for (uint32_t split = 0; split <= 4; ++split) {
    std::vector<uint8_t> bytes(MpegByteReader::kBufferSize - split, 0xAA);
    // Three zeros precede the 1 of the second code. Its position has to count from the last two of
    // them, four bytes before the end.
    bytes.insert(bytes.end(), {0, 0, 1, 0xBA, 0x44, 0, 0, 0, 1, 0xE0});
    CMemPFile file(bytes.data(), static_cast<uint32_t>(bytes.size()));
    MpegByteReader reader(file);
    reader.Rewind();
    EXPECT_EQ(reader.NextStartCode(), 0xBA) << split;
    EXPECT_EQ(reader.StartCodePosition(), bytes.size() - 10) << split;
    EXPECT_EQ(reader.NextStartCode(), 0xE0) << split;
    EXPECT_EQ(reader.StartCodePosition(), bytes.size() - 4) << split;
    // No 0xB9 is in the bytes: the reader gives this code for the end of the file, and gives it
    // again when asked again.
    EXPECT_EQ(reader.NextStartCode(), 0xB9);
    EXPECT_EQ(reader.NextStartCode(), 0xB9);
  }
}

// Clip(20) has 40 sectors, a video and an audio sector for each step. Three zero sectors behind
// them do not count, while the sector with the end code does, which makes 41. The comma operator
// appends these sectors before the text is taken.
TEST_F(ReaderTest, FindsTheSectorsOfEachLayoutAndLeavesTrailingZerosOut) {
  MpegFixture plain = MpegFixture::Clip(20);
  MpegFixture short_packs = MpegFixture::Clip(20, 2048);
  const struct {
    const char* name;
    std::string content;
    uint32_t sectors;
  } cases[] = {
      {"packs of a sector each", (plain.AddZeroSectors(3), plain.Text()), 40},
      {"RIFF/CDXA", MpegFixture::Clip(20).AsRiffCdxa(), 40},
      {"2048-byte packs", (short_packs.AddEndCode(), short_packs.Text()), 41},
  };
  for (const auto& c : cases) {
    CPortableFile file(Write(c.content), OpenMode::Read);
    MpegSimpleReader reader(&file);
    ASSERT_TRUE(reader.Prepare(nullptr)) << c.name;
    EXPECT_FALSE(reader.WasRepaired()) << c.name;
    EXPECT_EQ(reader.GetSectorCount(), c.sectors) << c.name;
    std::array<uint8_t, kVideoSectorDataSize> sector{};
    EXPECT_EQ(reader.ReadSector(sector.data()), SectorKind::Video) << c.name;
    EXPECT_EQ(reader.ReadSector(sector.data()), SectorKind::Audio) << c.name;
    // Two were read above. The total has to match the count that Prepare found, so the sector with
    // the end code must come as a kind other than End.
    uint32_t read = 2;
    while (reader.ReadSector(sector.data()) != SectorKind::End) ++read;
    EXPECT_EQ(read, c.sectors) << c.name;
    EXPECT_TRUE(reader.HasStream(MpegStream::Video)) << c.name;
    EXPECT_TRUE(reader.HasStream(MpegStream::Audio)) << c.name;
  }
}

// A burn reads runs of sectors into the slots of whole CD sectors: the same bytes and kinds as
// one sector at a time, whatever the run's length, and the end where the track ends.
TEST_F(ReaderTest, RunsOfSectorsComeIntoTheirSlotsAsSingleOnesDo) {
  MpegFixture short_packs = MpegFixture::Clip(20, 2048);
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"packs of a sector each", MpegFixture::Clip(20).Text()},
      {"RIFF/CDXA", MpegFixture::Clip(20).AsRiffCdxa()},
      {"2048-byte packs", (short_packs.AddEndCode(), short_packs.Text())},
  };
  // The slots of a burn: 2336 bytes apart, with the data behind eight bytes of sub header.
  constexpr size_t kSlot = kSectorSize;
  constexpr size_t kOffset = 8;
  for (const auto& c : cases) {
    CPortableFile file(Write(c.content), OpenMode::Read);
    MpegSimpleReader reader(&file);
    ASSERT_TRUE(reader.Prepare(nullptr)) << c.name;
    const uint32_t count = *reader.GetSectorCount();
    std::vector<std::string> sectors;
    std::vector<SectorKind> kinds;
    std::array<uint8_t, kVideoSectorDataSize> sector{};
    reader.Attach(&file);
    for (SectorKind kind; (kind = reader.ReadSector(sector.data())) != SectorKind::End;) {
      sectors.emplace_back(sector.begin(), sector.end());
      kinds.push_back(kind);
    }
    ASSERT_EQ(sectors.size(), count) << c.name;
    // With 40 sectors, runs of 7 start at 0, 7 and so on up to 35, and the last one has two slots
    // past the end. The longest run has three such slots and runs of 1 have none.
    for (const uint32_t run : {1u, 7u, count + 3}) {
      SCOPED_TRACE(std::string(c.name) + ", runs of " + std::to_string(run));
      // Back to the first sector, as the pass before has read to the end.
      reader.Attach(&file);
      std::vector<uint8_t> slots(run * kSlot);
      std::vector<SectorKind> got(run);
      for (uint32_t first = 0; first < count; first += run) {
        // Wipes the previous run, so that a slot which the reader leaves untouched cannot pass
        // with old bytes.
        std::fill(slots.begin(), slots.end(), 0xEE);
        reader.ReadSectors(slots.data(), run, kSlot, kOffset, got.data());
        for (uint32_t i = 0; i < run; ++i) {
          if (first + i >= count) {
            EXPECT_EQ(got[i], SectorKind::End) << first + i;
            continue;
          }
          ASSERT_EQ(got[i], kinds[first + i]) << first + i;
          const char* data = reinterpret_cast<const char*>(slots.data()) + i * kSlot + kOffset;
          ASSERT_EQ(std::string(data, kVideoSectorDataSize), sectors[first + i]) << first + i;
        }
      }
    }
  }
}

// A scan of every sector has them read and looked into ahead on threads of its own: it sees what
// a scan that reads each one as it comes sees, window after window, up to a sector that cannot
// be read.
TEST_F(ReaderTest, SectorsReadAheadAreThoseReadInTurn) {
  const std::u16string path = Write(MpegFixture::Clip(700).Text());  // a few windows
  CPortableFile file(path, OpenMode::Read);
  MpegSimpleReader reader(&file);
  ASSERT_TRUE(reader.Prepare(nullptr));
  // Reduces a sector to values that can be compared with ==. Of the pack, system and sequence
  // headers and the audio only the presence counts, not the content.
  auto outline = [](const ScannedSector& sector) {
    const SectorHeaders& h = sector.headers;
    return std::tuple(sector.kind, h.pack.has_value(), h.system.has_value(), h.sequence.has_value(),
                      h.pictures, h.pictures_in_group, h.group_of_pictures, h.video_pts,
                      h.first_packet, sector.audio.has_value());
  };
  // Takes the whole file through ScannedSectors, sector by sector or, with to_the_end, read ahead.
  // Attach starts the shared reader over for each pass. The End is kept in the result, so 1400
  // sectors give 1401 entries.
  auto scan = [&](bool to_the_end) {
    reader.Attach(&file);
    ScannedSectors sectors(reader, to_the_end);
    std::vector<decltype(outline(ScannedSector()))> seen;
    do seen.push_back(outline(sectors.Next()));
    while (std::get<0>(seen.back()) != SectorKind::End);
    return seen;
  };
  const auto in_turn = scan(false);
  ASSERT_EQ(in_turn.size(), 1401u);
  EXPECT_EQ(scan(true), in_turn);
  // Cut inside the third window, the file ends both at the same sector.
  file.Close();
  // Leaves 1000 whole sectors and 100 bytes of the next, which comes as the End: 1001 entries.
  // Prepare is not called again, so the cut is met while reading and not while counting.
  std::filesystem::resize_file(std::filesystem::path(path), 1000 * 2324 + 100);
  const auto cut = scan(false);
  ASSERT_EQ(cut.size(), 1001u);
  EXPECT_EQ(scan(true), cut);
}

// Ten sectors are too few for Prepare, while 20 pass in the next test. Packs 3000 bytes apart
// match no layout of a track, and the last two contents have no pack at all. WasRepaired is true
// after these failures, which sets them apart from an aborted scan.
TEST_F(ReaderTest, FallsBackAndSaysSoForFilesThatAreNoTrack) {
  MpegFixture few = MpegFixture::Clip(5);
  const MpegFixture far_apart = MpegFixture::Clip(20, 3000);
  for (const std::string& content :
       {few.Text(), std::string(100000, 'x'), far_apart.Text(), std::string()}) {
    CPortableFile file(Write(content), OpenMode::Read);
    MpegSimpleReader reader(&file);
    EXPECT_FALSE(reader.Prepare(nullptr));
    EXPECT_TRUE(reader.WasRepaired());
  }
}

TEST_F(ReaderTest, ScanLearnsTheStreamsAndTimesTheGroupsOfPictures) {
  CPortableFile file(Write(MpegFixture::Clip(10).Text()), OpenMode::Read);
  MpegSimpleReader reader(&file);
  ASSERT_TRUE(reader.Prepare(nullptr));
  MpegScanner scanner(reader);
  scanner.Scan(nullptr, true);
  const MpegStreamInfo& info = scanner.info();
  ExpectPalVideoCdStream(info);
  EXPECT_EQ(info.bit_rate, 2875u * 400);
  EXPECT_EQ(info.channel_mode, 0u);
  EXPECT_TRUE(info.audio_listed && info.video_listed);
  EXPECT_FALSE(info.error || info.system_header_flag);
  EXPECT_EQ(info.sector_count, 20u);
  // A group every other sector, half a second (37 CD frames, truncated: 37.5) apart, and the
  // last group's 12 pictures after it.
  ASSERT_EQ(info.iframes.entries.size(), 10u);
  EXPECT_EQ(info.iframes.entries[1].sector, 2u);
  // Times count from the first time stamp: 48600 - 3600 = 45000 ticks are 37.5 CD frames. Group 9
  // lies 405000 ticks on, at 337.5 frames, so each time is truncated by itself and the lost halves
  // do not add up.
  EXPECT_EQ(info.iframes.entries[1].time, 37u);
  EXPECT_EQ(info.iframes.entries[9].time, 337u);
  // 12 pictures at 25 a second take 0.48 s, or 36 frames of 1/75 s.
  EXPECT_EQ(info.iframes.tail_time, 36u);
  EXPECT_EQ(info.iframes.PlayingTime(), 337u + 36u);
}

// Where two streams were joined the clock steps back: the step is added to the later times, which
// would otherwise fall below those before it.
TEST_F(ReaderTest, TimesKeepGrowingAfterTheClockStepsBack) {
  MpegFixture joined;
  for (const int64_t pts : {90000, 135000, 180000, 9000, 54000, 99000}) {
    joined.AddVideo(pts);
    joined.AddAudio(pts);
  }
  // Brings the file from 12 sectors to 22, as a clip of ten is refused in the test of files that
  // are no track. Without time stamps these sectors leave the times alone.
  for (int i = 0; i < 10; ++i) joined.AddAudio(-1);
  CPortableFile file(Write(joined.Text()), OpenMode::Read);
  MpegSimpleReader reader(&file);
  ASSERT_TRUE(reader.Prepare(nullptr));
  MpegScanner scanner(reader);
  scanner.Scan(nullptr, true);
  std::vector<uint32_t> times;
  for (const IFramePosition& entry : scanner.info().iframes.entries) times.push_back(entry.time);
  // The clock falls from 180000 to 9000, a step of 171000. The group at the step comes 36 frames,
  // the length of 12 pictures, after 75, at 111. Then 54000 + 171000 - 90000 = 135000 ticks are
  // 112.5 frames, cut to 112, and 99000 leads to 180000 ticks, or 150.
  EXPECT_EQ(times, (std::vector<uint32_t>{0, 37, 75, 111, 112, 150}));
}

// Reads until the End, which is the last entry of the result, so n sectors give n + 1 kinds. The
// limit of 1000 stops a reader that never reports it. `out` may be null; otherwise it gets one
// entry for each kind, the End included.
std::vector<SectorKind> ReadAllSectors(
    MpegSectorReader& reader, std::vector<std::array<uint8_t, kVideoSectorDataSize>>* out) {
  std::vector<SectorKind> kinds;
  std::array<uint8_t, kVideoSectorDataSize> sector{};
  for (SectorKind kind = SectorKind::None; kind != SectorKind::End && kinds.size() < 1000;) {
    kind = reader.ReadSector(sector.data());
    kinds.push_back(kind);
    if (out) out->push_back(sector);
  }
  return kinds;
}

bool HasCode(const std::array<uint8_t, kVideoSectorDataSize>& sector, size_t at, uint8_t code) {
  // The caller keeps at + 3 inside the sector, as no index is checked.
  return sector[at] == 0 && sector[at + 1] == 0 && sector[at + 2] == 1 && sector[at + 3] == code;
}

// Sectors 0 and 2 hold the system headers, 1 and 3 the packets behind them. From 4 to 41 video
// lies at even and audio at odd numbers; 42 has the end code and 43 is the End.
TEST_F(ReaderTest, FilterRebuildsLongPacketsOnePerSector) {
  MpegFixture clip = MpegFixture::Clip(20, 3000);
  clip.AddEndCode();
  CPortableFile file(Write(clip.Text()), OpenMode::Read);
  MpegFilter filter(file);
  ASSERT_TRUE(filter.Prepare(nullptr));
  std::vector<std::array<uint8_t, kVideoSectorDataSize>> sectors;
  const std::vector<SectorKind> kinds = ReadAllSectors(filter, &sectors);
  // Each system header has a sector of its own, so the packet behind it comes without a pack.
  ASSERT_EQ(kinds.size(), 2 + 40 + 1 + 1u);
  EXPECT_EQ(kinds.front(), SectorKind::Video);
  EXPECT_EQ(kinds[1], SectorKind::Video);
  EXPECT_EQ(kinds[3], SectorKind::Audio);
  EXPECT_EQ(kinds.back(), SectorKind::End);
  EXPECT_TRUE(filter.WasRepaired());
  EXPECT_FALSE(filter.GetSectorCount());

  // The system header keeps nine bytes of its body; a padding packet fills the sector.
  EXPECT_TRUE(HasCode(sectors[0], 0, 0xBA) && HasCode(sectors[0], 12, 0xBB));
  // 12 bytes of pack header, six of start code and length and nine of body end at 27, where the
  // padding packet starts: 27 + 6 + 2291 = 2324.
  EXPECT_EQ(sectors[0][17], 9);
  EXPECT_TRUE(HasCode(sectors[0], 27, 0xBE));
  EXPECT_EQ(sectors[0][31] << 8 | sectors[0][32], 2291);
  // Twelve bytes are left where the pack header would be.
  EXPECT_TRUE(HasCode(sectors[1], 12, 0xE0));
  // Stops before the sector with the end code. Each of these packets had 3000 - 12 - 6 = 2982
  // bytes behind its length field, of which 2324 - 12 - 6 = 2306 are kept.
  for (size_t s = 4; s + 2 < kinds.size(); ++s) {
    const auto& sector = sectors[s];
    EXPECT_TRUE(HasCode(sector, 0, 0xBA) && HasCode(sector, 12, s % 2 ? 0xC0 : 0xE0)) << s;
    // Cut to what a sector holds.
    EXPECT_EQ(sector[16] << 8 | sector[17], 2306) << s;
  }
  // The end code behind the last pack, with the audio sector's 20 zero bytes behind it.
  const auto& last = sectors[kinds.size() - 2];
  EXPECT_EQ(kinds[kinds.size() - 2], SectorKind::Audio);
  EXPECT_TRUE(HasCode(last, 12, 0xBE) && HasCode(last, 2300, 0xB9));
  EXPECT_TRUE(std::all_of(last.end() - 20, last.end(), [](uint8_t b) { return b == 0; }));

  MpegFilter strict(file);
  // Without leave to repair, the End comes right after the sector of the first system header,
  // where the filter above went on and cut the packet that is too long.
  strict.SetRepairAllowed(false);
  ASSERT_TRUE(strict.Prepare(nullptr));
  EXPECT_EQ(ReadAllSectors(strict, nullptr),
            (std::vector<SectorKind>{SectorKind::Video, SectorKind::End}));
}

TEST_F(ReaderTest, FilterEndsEachStreamInASectorOfItsKind) {
  const std::vector<uint8_t> end_code = {0, 0, 1, 0xB9};
  // Builds a stream from letters, in packs of 1000 bytes that leave room in a sector for padding
  // and an end code. An `e` puts the four bytes straight behind what was written last, without a
  // pack header, while a `p` adds a pack with nothing but the end code and zeros.
  auto stream = [&](std::initializer_list<char> parts) {
    MpegFixture clip{.pack_step = 1000};
    clip.video_listed = clip.audio_listed = true;  // no system headers
    for (const char part : parts) {
      if (part == 'v') clip.AddVideo(0);
      if (part == 'a') clip.AddAudio(0);
      if (part == 'e') clip.bytes.insert(clip.bytes.end(), end_code.begin(), end_code.end());
      if (part == 'p') clip.AddEndCode();  // a pack and the end code
    }
    return clip.Text();
  };
  // The end code takes the last four bytes of a video sector, at 2320, and lies 20 bytes earlier
  // in an audio sector, at 2300. Once both kinds have had theirs, a further end code yields no
  // sector.
  const struct {
    const char* name;
    std::string content;
    std::vector<SectorKind> kinds;
    std::vector<size_t> end_codes;  // where each sector has it, 0 for none
  } cases[] = {
      {"video, audio, then neither",
       stream({'v', 'e', 'a', 'e', 'p'}),
       {SectorKind::Video, SectorKind::Audio, SectorKind::End},
       {2320, 2300}},
      {"audio first: a bare end becomes video",
       stream({'a', 'e', 'p', 'p'}),
       {SectorKind::Audio, SectorKind::Video, SectorKind::End},
       {2300, 2320}},
      {"a bare end first becomes audio",
       stream({'p', 'v'}),
       {SectorKind::Audio, SectorKind::Video, SectorKind::End},
       {2300, 0}},
      {"a first code that is no pack",
       std::string("\0\0\1\xB9", 4) + stream({'v'}),
       {SectorKind::End},
       {}},
  };
  for (const auto& c : cases) {
    CPortableFile file(Write(c.content), OpenMode::Read);
    MpegFilter filter(file);
    ASSERT_TRUE(filter.Prepare(nullptr));
    std::vector<std::array<uint8_t, kVideoSectorDataSize>> sectors;
    EXPECT_EQ(ReadAllSectors(filter, &sectors), c.kinds) << c.name;
    for (size_t s = 0; s < c.end_codes.size() && s < sectors.size(); ++s) {
      if (c.end_codes[s] == 0) continue;
      EXPECT_TRUE(HasCode(sectors[s], c.end_codes[s], 0xB9)) << c.name << " " << s;
      // Padding up to it.
      EXPECT_EQ(sectors[s][c.end_codes[s] - 1], 0xFF) << c.name << " " << s;
    }
  }

  // Inside the stream a padding packet fills the sector; an audio sector keeps 20 zero bytes.
  CPortableFile file(Write(stream({'a', 'v', 'a'})), OpenMode::Read);
  MpegFilter filter(file);
  ASSERT_TRUE(filter.Prepare(nullptr));
  std::vector<std::array<uint8_t, kVideoSectorDataSize>> sectors;
  ASSERT_EQ(ReadAllSectors(filter, &sectors).size(), 4u);
  // The fixture's pack ends at 1000. The padding packet behind it runs to 2304 in the audio
  // sector, with a length of 1298, and to 2324 in the video sector, with 1318.
  for (const auto& [s, end] : {std::pair{0, 2304}, {1, 2324}}) {
    const auto& sector = sectors[s];
    ASSERT_TRUE(HasCode(sector, 1000, 0xBE)) << s;
    EXPECT_EQ(sector[1004] << 8 | sector[1005], end - 1000 - 6) << s;
    EXPECT_EQ(sector[end - 1], 0xFF) << s;
    EXPECT_TRUE(std::all_of(sector.begin() + end, sector.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(ReaderTest, ScanThroughTheFilterTimesTheGroupsOfPictures) {
  // Ten video packets, ten audio packets and two system headers make 22 sectors. The first group
  // lies behind the video system header, at 1; the audio system header and its packet take 2 and
  // 3, which puts the second group at 4.
  const MpegStreamInfo info = ScanThroughFilter(Write(MpegFixture::Clip(10, 3000).Text()));
  ExpectPalVideoCdStream(info);
  EXPECT_TRUE(info.audio_listed && info.video_listed);
  EXPECT_TRUE(info.error) << "repaired";
  EXPECT_EQ(info.sector_count, 22u);
  ASSERT_EQ(info.iframes.entries.size(), 10u);
  EXPECT_EQ(info.iframes.entries[0].sector, 1u);
  EXPECT_EQ(info.iframes.entries[1].sector, 4u);
  EXPECT_EQ(info.iframes.entries[1].time, 37u);
  EXPECT_EQ(info.iframes.entries[9].time, 337u);
}

using ItemTest = VideoCdTest;

TEST_F(ItemTest, DeliversMarginsMpegSectorsAndTheSubHeadersOfEachPart) {
  CVCDFileItem item(Write(MpegFixture::Clip(20).Text()), 0);
  ASSERT_TRUE(item.ScanSource());
  ASSERT_TRUE(item.IsValid());
  *item.GetTrackNumberRef() = 2;
  const uint32_t blocks = item.GetSizeInBlocks();
  // Forty MPEG sectors between a front margin of 30 and a rear margin of 60.
  ASSERT_EQ(blocks, 40u + 90u);
  ASSERT_TRUE(item.Open());
  // One byte short of another whole sector: Read must deliver whole sectors only and leave the
  // rest of the buffer out of its count.
  std::vector<uint8_t> track(size_t{blocks} * kSectorSize + kSectorSize - 1);
  uint32_t read = 0;
  ASSERT_TRUE(item.Read(track.data(), static_cast<uint32_t>(track.size()), &read));
  EXPECT_EQ(read, blocks * kSectorSize);
  item.Close();

  // Checks that the four bytes stand twice in a row, as CD-ROM XA has them, and returns one copy.
  auto sub_header = [&](uint32_t index) {
    const uint8_t* at = track.data() + size_t{index} * kSectorSize;
    EXPECT_TRUE(std::equal(at, at + 4, at + 4)) << index;
    return std::array<uint8_t, 4>{at[0], at[1], at[2], at[3]};
  };
  using SubHeader = std::array<uint8_t, 4>;
  // In the third byte 0x20 is form 2, 0x40 real time, 0x02 video, 0x04 audio, 0x01 the end of a
  // record and 0x80 the end of a file. The last MPEG sector, at 69, is thus audio that ends a
  // record (0x65). The rear margin has the end of the file at 125 (0xE1), and the four sectors
  // after it are plain form 2. Track number 2 gives the first byte 1.
  const struct {
    uint32_t index;
    SubHeader expected;
  } cases[] = {
      {0, {1, 0, 0x60, 0}},
      {29, {1, 0, 0x60, 0}},
      {30, {1, 1, 0x62, 0x0F}},
      {31, {1, 1, 0x64, 0x7F}},
      {blocks - 61, {1, 1, 0x65, 0x7F}},
      {blocks - 60, {1, 0, 0x60, 0}},
      {blocks - 5, {1, 0, 0xE1, 0}},
      {blocks - 4, {0, 0, 0x20, 0}},
      {blocks - 1, {0, 0, 0x20, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(sub_header(c.index), c.expected) << c.index;
  // The MPEG sectors are the file's, in order, and each ends in four zero bytes.
  const std::string file = MpegFixture::Clip(20).Text();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(track.data()) + 30 * kSectorSize + 8, 2324),
            file.substr(0, 2324));
  EXPECT_EQ(track[31 * kSectorSize - 1], 0);
  EXPECT_EQ(item.GetContentByte(), 0x18 | 0x02);
}

// The bits of each stream are combined, each private audio stream (in private stream 1) being
// counted once.
TEST_F(ItemTest, ContentByteCombinesTheBitsOfEveryStreamSeen) {
  // The top two bits follow the number of private streams and are no plain OR: one gives 0x80, two
  // give 0x40 and three 0xC0. A second stream thus clears the bit that a single one sets.
  const struct {
    std::vector<uint8_t> audio;          // streams of further audio packets
    std::vector<uint8_t> private_audio;  // sub-streams of private stream 1
    uint8_t content;
  } cases[] = {
      {{}, {}, 0x18 | 0x02},
      {{0xC1}, {}, 0x18 | 0x02 | 0x01},
      {{0xC2}, {}, 0x18 | 0x03},
      {{}, {0xC1}, 0x18 | 0x02 | 0x80},
      {{}, {0xC0, 0xC1}, 0x18 | 0x02 | 0x40},
      {{}, {0xC0, 0xC1, 0xC2}, 0x18 | 0x02 | 0xC0},
  };
  for (const auto& c : cases) {
    MpegFixture clip = MpegFixture::Clip(20);
    for (const uint8_t stream : c.audio) clip.AddPacket(stream, -1, {0xFF, 0xFD, 0xB0, 0x04});
    // All private audio shares the stream code 0xBD, so the first byte of the payload tells the
    // sub-streams apart.
    for (const uint8_t sub : c.private_audio) clip.AddPacket(0xBD, -1, {sub, 0, 0, 0});
    CVCDFileItem item(Write(clip.Text()), 0);
    ASSERT_TRUE(item.ScanSource());
    EXPECT_EQ(item.GetContentByte(), c.content) << int{c.content};
  }
}

// An abort while the sectors are counted is no reason to cut the file blindly.
TEST_F(ItemTest, AnAbortedScanFailsWithoutFallingBack) {
  // Asks to stop from the first question on. Prepare then fails with WasRepaired still false,
  // unlike for files that are no track, and the item's scan has to fail as well.
  struct Aborting final : VideoScanProgress {
    void SetTotal(uint64_t) override {}
    void SetValue(uint64_t) override {}
    bool IsAborted() override { return true; }
  } aborting;
  CPortableFile file(Write(MpegFixture::Clip(20).Text()), OpenMode::Read);
  MpegSimpleReader reader(&file);
  EXPECT_FALSE(reader.Prepare(&aborting));
  EXPECT_FALSE(reader.WasRepaired());
  CVCDFileItem item(folder_.Path("clip.mpg"), 0);
  EXPECT_FALSE(item.ScanSource(&aborting));
}

TEST_F(ItemTest, RefusesWhatWouldBurnAsNoise) {
  // Frame rate code 0 leaves the sequence header without a frame rate, while the 40 sectors are
  // laid out as in a good track. The refusal thus comes from the stream and not from the layout.
  MpegFixture still = {.frame_rate_code = 0};
  for (int i = 0; i < 20; ++i) still.AddVideo(i * 45000), still.AddAudio(i * 45000);
  for (const std::string& content : {std::string(100000, 'x'), still.Text()}) {
    // Made anew for each content, so that each refusal has to leave an error of its own.
    const ErrorMark mark;
    CVCDFileItem item(Write(content), 0);
    EXPECT_FALSE(item.ScanSource());
    EXPECT_TRUE(mark.HasNewEntries());
    EXPECT_FALSE(item.Open());
  }
}

// Cut short or with bytes changed, a file scans or fails; whatever scans reads to its end.
TEST_F(ItemTest, TruncatedAndMutatedFilesScanOrFailCleanly) {
  const std::string clip = MpegFixture::Clip(30).Text();
  std::vector<std::string> contents;
  // Three bytes are too short for a start code. The others are 20 sectors less one byte, 20
  // sectors and 13 bytes, and the whole clip less its last byte.
  for (size_t size : {size_t{3}, size_t{2324 * 20 - 1}, size_t{2324 * 20 + 13}, clip.size() - 1}) {
    contents.push_back(clip.substr(0, size));
  }
  // A fixed seed gives the same 40 files in each run; the product wraps around, as unsigned
  // arithmetic does. The number of changes grows from 1 in the first file to 196 in the last.
  uint32_t seed = 7;
  for (int round = 0; round < 40; ++round) {
    std::string mutated = clip;
    for (int flip = 0; flip < 1 + round * 5; ++flip) {
      seed = seed * 1103515245 + 12345;
      mutated[(seed >> 8) % mutated.size()] = static_cast<char>(seed >> 24);
    }
    contents.push_back(mutated);
  }
  for (const std::string& content : contents) {
    CVCDFileItem item(Write(content), 0);
    // A refusal is as good as a success here; only a file that scans has to open and read.
    if (!item.ScanSource()) continue;
    ASSERT_TRUE(item.Open());
    std::vector<uint8_t> sectors(size_t{16} * kSectorSize);
    uint32_t read = 0;
    uint64_t total = 0;
    // Ends on a failed read as well as on one that delivers nothing. The total may therefore fall
    // short of the track's size, and only more than that is an error.
    while (item.Read(sectors.data(), static_cast<uint32_t>(sectors.size()), &read) && read > 0) {
      total += read;
    }
    item.Close();
    EXPECT_LE(total, uint64_t{item.GetSizeInBlocks()} * kSectorSize);
  }
}

// Without audio the track lacks what players want: its information comes from the rebuilt
// stream, while the burn reads the file as it lies.
TEST_F(ItemTest, AStreamThatIsNotKeptIsScannedThroughTheFilter) {
  MpegFixture silent;
  for (int i = 0; i < 24; ++i) silent.AddVideo(i * 45000);
  CVCDFileItem item(Write(silent.Text()), 0);
  ASSERT_TRUE(item.ScanSource());
  const MpegStreamInfo& info = item.GetStreamInfo();
  EXPECT_TRUE(info.error);
  EXPECT_EQ(info.width, 352u);
  // The count is that of the file as it is burned, 24, and not the 25 sectors that the filter
  // makes of it.
  EXPECT_EQ(info.sector_count, 24u);
  // The filter gives the system header a sector: the groups lie one sector later, and the last
  // one would lie past the track.
  ASSERT_EQ(info.iframes.entries.size(), 23u);
  EXPECT_EQ(info.iframes.entries[0].sector, 1u);
  EXPECT_EQ(info.iframes.entries.back().sector, 23u);
  ASSERT_TRUE(item.Open());
  std::vector<uint8_t> track(size_t{item.GetSizeInBlocks()} * kSectorSize);
  uint32_t read = 0;
  EXPECT_TRUE(item.Read(track.data(), static_cast<uint32_t>(track.size()), &read));
  item.Close();
  EXPECT_EQ(read, track.size());
  const uint8_t* first = track.data() + size_t{CVCDFileItem::kFrontMargin} * kSectorSize + 8;
  // The filter's first sector would hold the system header and padding alone, so equality with the
  // first 2324 bytes of the file shows that the burn does not read through it.
  EXPECT_TRUE(std::equal(first, first + 2324, silent.bytes.begin()));
}

TEST_F(ItemTest, ListingBothStreamsInOneMpeg1SystemHeaderIsAnError) {
  MpegFixture clip{.one_system_header = true};
  for (int i = 0; i < 12; ++i) clip.AddVideo(i * 45000), clip.AddAudio(i * 45000);
  CVCDFileItem item(Write(clip.Text()), 0);
  // The scan succeeds all the same; the problem shows in the stream information alone.
  ASSERT_TRUE(item.ScanSource());
  EXPECT_TRUE(item.GetStreamInfo().error);
}

TEST_F(ItemTest, VideoThatIsNoProgramStreamGoesToTheEncoder) {
  const VideoEncodingTarget target;
  const ErrorMark mark;
  const std::u16string mpeg = Write(MpegFixture::Clip(20).Text());
  std::unique_ptr<CVCDFileItem> item = MakeVideoItem(mpeg, false, target);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->IsKindOf(ItemKind::AviFileItem));
  // With true even a good MPEG file goes to the encoder; with false the content decides.
  item = MakeVideoItem(mpeg, true, target);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->IsKindOf(ItemKind::AviFileItem));
  item = MakeVideoItem(folder_.Write("clip.avi", "RIFF\0\0\0\0AVI LIST"), false, target);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->IsKindOf(ItemKind::AviFileItem));
  EXPECT_FALSE(mark.HasNewEntries()) << "the encoder's probe leaves nothing behind";
  // Making the item left no error although the file cannot be encoded. The scan is the step that
  // fails and reports it.
  EXPECT_FALSE(item->ScanSource()) << "the encoder cannot read it";
  EXPECT_TRUE(mark.HasNewEntries());
}

// It has no source to scan, so ScanSource fails, yet it describes a full track for the burn.
TEST_F(ItemTest, ThePlaceholderIsATrackOfSilence) {
  CVCDDummyItem dummy;
  EXPECT_EQ(dummy.GetName(), u"<< dummy >>");
  EXPECT_FALSE(dummy.ScanSource());
  TrackProperties track;
  ASSERT_TRUE(dummy.GetTrackInfo(track));
  EXPECT_EQ(track.mode, TRM_DATA_MODE2_2336);
  // 150 and 300 blocks are two and four seconds at 75 blocks a second.
  EXPECT_EQ(track.index_blocks[0], 150u);
  EXPECT_EQ(track.index_blocks[1], 300u);
  EXPECT_EQ(dummy.GetTrackNumber16(), 2);
  EXPECT_EQ(static_cast<vcd_engine::IVideoItem&>(dummy).GetNumber(), -1);
}

TEST_F(ItemTest, PauseCopyKeepsItsValueForAZeroCount) {
  CVCDFileItem item(Write(MpegFixture::Clip(20).Text()), 0);
  item.SetPause(CRational::FromFrames(0));
  EXPECT_EQ(item.GetPause().GetCount(), 0);
  // The zero is not taken over into the last pause, which stays at 150 frames, or two seconds.
  EXPECT_EQ(item.GetLastPause().GetCount(), 150);
  item.SetPause(CRational::Invalid());
  // An invalid pause has no length in frames and gives -1, which tells it from a pause of 0.
  EXPECT_EQ(item.GetPauseFrames(), -1);
}

}  // namespace
}  // namespace vorx::test
