/*
 * Checks how a session plan becomes the positions, cue sheet and raw sub-channels of a CD, without
 * a drive. Most tests start from MixedPlan: LayOutCd either throws a Failure or returns a layout,
 * which MakeCueSheet and SubChannelMaker then take together with the same plan. The expected block
 * numbers are worked out by hand from that plan, so a change to MixedPlan must be carried through
 * the tables here. The last test stands apart and covers the guess at the byte order of audio
 * samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "contracts/drive/drive_error.h"
#include "formats/cd/address.h"
#include "formats/cd/cd_text.h"
#include "formats/cd/lead_in_q.h"
#include "formats/cd/sub_channel_numbers.h"
#include "modules/mmc/medium/sample_order.h"
#include "modules/mmc/protocol/device.h"
#include "modules/mmc/recording/cd_layout.h"
#include "tests/modules/mmc/audio_plans.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using mmc::CdLayout;
using Entry = cd::CueSheetEntry;

Entry Position(uint8_t control, uint8_t track, uint8_t index, uint8_t form, int32_t block) {
  return {.control = control, .track = track, .index = index, .data_form = form, .block = block};
}

TEST(MmcCueSheet, FollowsThePlanFromTheLeadInToTheLeadOut) {
  const SessionPlan plan = MixedPlan();
  const CdLayout layout = mmc::LayOutCd(plan);
  // The first pause of 150 lies before block 0 and is not counted. Track 3 has 100 blocks in the
  // plan but takes up 300, which is four seconds at 75 blocks a second, the shortest track a CD
  // allows. The sum is 4700.
  EXPECT_EQ(layout.lead_out, 1000 + 225 + 2000 + 300 + 375 + 800);

  std::vector<Entry> expected;
  const auto append = [&](const auto& entries) {
    expected.insert(expected.end(), entries.begin(), entries.end());
  };
  append(cd::CatalogNumberEntries("0123456789012"));
  // The lead-in takes the control of the first track, and its data form tells that the plan has
  // CD-TEXT.
  expected.push_back(Position(kData, Entry::kLeadIn, 0, cd::kLeadInWithCdText, -150));
  expected.push_back(Position(kData, 1, 0, cd::kMode1, -150));
  expected.push_back(Position(kData, 1, 1, cd::kMode1, 0));
  // The ISRC entries come before the positions of their track and carry the same control.
  append(cd::IsrcEntries(kCopy, 2, "DEXY01234567"));
  expected.push_back(Position(kCopy, 2, 0, cd::kAudio, 1000));
  // Index 1 follows the pause, at 1000 + 225 = 1225. The marks count from there, not from the
  // pause: 1225 + 500 = 1725 is index 2 and 1225 + 1200 = 2425 is index 3.
  expected.push_back(Position(kCopy, 2, 1, cd::kAudio, 1225));
  expected.push_back(Position(kCopy, 2, 2, cd::kAudio, 1725));
  expected.push_back(Position(kCopy, 2, 3, cd::kAudio, 2425));
  // A track without a pause gets no entry for index 0, so track 3 goes straight to index 1 at 1225
  // + 2000 = 3225.
  expected.push_back(Position(track_control::kPreEmphasis, 3, 1, cd::kAudio, 3225));
  // The pause of track 4 starts after the lengthened track 3, at 3225 + 300 = 3525, and its 375
  // blocks put index 1 at 3900.
  expected.push_back(Position(0, 4, 0, cd::kAudio, 3525));
  expected.push_back(Position(0, 4, 1, cd::kAudio, 3900));
  expected.push_back(Position(0, Entry::kLeadOut, 1, cd::kGeneratedAudio, 4700));
  const std::vector<Entry> sheet = mmc::MakeCueSheet(plan, layout);
  EXPECT_EQ(sheet, expected);

  // As the bytes that SEND CUE SHEET carries, and back.
  const auto parsed = cd::CueSheet::Parse(cd::CueSheet{sheet}.Write());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->entries, sheet);
}

TEST(MmcCueSheet, RefusesPlansThatACdCannotRecord) {
  // Each case makes one change to a plan that the test above lays out without error, so the
  // refusal can only come from that change.
  const auto with = [](auto change) {
    SessionPlan plan = MixedPlan();
    change(plan);
    return plan;
  };
  const struct {
    const char* fault;
    SessionPlan plan;
    DriveError error;
  } cases[] = {
      {"no track", with([](SessionPlan& p) { p.tracks.clear(); }), DriveError::InvalidParameter},
      {"100 tracks", with([](SessionPlan& p) { p.tracks.resize(100, p.tracks[3]); }),
       DriveError::InvalidParameter},
      {"first pause of 149", with([](SessionPlan& p) { p.tracks[0].pause_blocks = 149; }),
       DriveError::InvalidParameter},
      {"marks out of order", with([](SessionPlan& p) {
         p.tracks[1].index_marks = {900, 800};
       }),
       DriveError::InvalidParameter},
      {"a mark twice", with([](SessionPlan& p) {
         p.tracks[1].index_marks = {800, 800};
       }),
       DriveError::InvalidParameter},
      {"a mark at the start", with([](SessionPlan& p) { p.tracks[1].index_marks = {0}; }),
       DriveError::InvalidParameter},
      {"a mark at the end", with([](SessionPlan& p) { p.tracks[1].index_marks = {2000}; }),
       DriveError::InvalidParameter},
      {"99 marks", with([](SessionPlan& p) {
         // The plan's own marks must go first, or the list would be out of order and be refused
         // for that instead. Marks are numbered from index 2, so 98 of them end at index 99, the
         // last that two BCD digits can hold, and a 99th would need index 100.
         p.tracks[1].index_marks.clear();
         for (uint32_t mark = 1; mark <= 99; ++mark) p.tracks[1].index_marks.push_back(mark);
       }),
       DriveError::InvalidParameter},
      {"an ISRC of 11", with([](SessionPlan& p) { p.tracks[1].isrc = "DEXY0123456"; }),
       DriveError::InvalidParameter},
      {"a lower-case ISRC", with([](SessionPlan& p) { p.tracks[1].isrc = "dexy01234567"; }),
       DriveError::InvalidParameter},
      {"a catalogue number with a letter", with([](SessionPlan& p) { p.mcn = "012345678901A"; }),
       DriveError::InvalidParameter},
      {"a broken pack", with([](SessionPlan& p) { p.cd_text.pop_back(); }),
       DriveError::InvalidParameter},
      {"mode 2 of 2332", with([](SessionPlan& p) { p.tracks[0].mode = TRM_DATA_MODE2_2332; }),
       DriveError::IllegalTrackMode},
      {"longer than 100 minutes", with([](SessionPlan& p) { p.tracks[3].blocks = 450000; }),
       DriveError::DiscFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Caught by hand because the error inside the Failure is compared, not just the type of the
    // exception. Getting past LayOutCd means that the plan was accepted, which fails the case.
    try {
      mmc::LayOutCd(c.plan);
      ADD_FAILURE() << "taken";
    } catch (const mmc::Failure& failure) {
      EXPECT_EQ(failure.error, c.error);
    }
  }
  // 98 marks are what a track can hold.
  EXPECT_NO_THROW(mmc::LayOutCd(with([](SessionPlan& p) {
    p.tracks[1].index_marks.clear();
    for (uint32_t mark = 1; mark <= 98; ++mark) p.tracks[1].index_marks.push_back(mark);
  })));
}

// The Q channel from the raw form, where it is the second bit of every byte.
std::array<uint8_t, 12> QOf(const std::array<uint8_t, 96>& raw) {
  // Each of the 96 raw bytes gives one bit, the highest bit of a Q byte first. Raw byte 9, for
  // example, sets 0x80 >> 1 = 0x40 in q[1].
  std::array<uint8_t, 12> q{};
  for (size_t bit = 0; bit < raw.size(); ++bit) {
    if (raw[bit] & 0x40) q[bit / 8] |= 0x80 >> bit % 8;
  }
  return q;
}

// P is the top bit of a raw byte. It counts as set only if all 96 bytes have it.
bool PIsSet(const std::array<uint8_t, 96>& raw) {
  return std::ranges::all_of(raw, [](uint8_t byte) { return byte & 0x80; });
}

TEST(MmcRawSubChannels, CarryTheTableOfContentsTextsPositionsAndNumbers) {
  const SessionPlan plan = MixedPlan();
  const CdLayout layout = mmc::LayOutCd(plan);
  constexpr int32_t kLeadInStart = -11634;
  const mmc::SubChannelMaker maker(plan, layout, kLeadInStart);

  // The lead-in: four tracks and three other items, three blocks each, with the running time.
  std::vector<uint8_t> points;
  for (int32_t block = kLeadInStart; block < kLeadInStart + 21; ++block) {
    const auto raw = maker.At(block);
    const auto item = cd::LeadInQ::Parse(QOf(raw));
    ASSERT_TRUE(item.has_value()) << block;
    // The running time of the lead-in counts up from 0 at its first block, not from the block
    // address.
    EXPECT_EQ(item->frames, static_cast<uint32_t>(block - kLeadInStart));
    EXPECT_FALSE(PIsSet(raw));
    // Taking the point of every third block leaves one entry per item, so the list below shows
    // their order without the repeats.
    if ((block - kLeadInStart) % 3 == 0) points.push_back(item->point);
    if (item->point == 0x02) {
      // The table of contents gives the start of index 1, 1225, and not that of the pause at 1000.
      EXPECT_EQ(item->point_time, cd::BlockToBcdTime(1225));
      EXPECT_EQ(item->control, kCopy);
    }
    if (item->point == cd::LeadInQ::kFirstTrack) {
      EXPECT_EQ(item->control, kData);
    }
    if (item->point == cd::LeadInQ::kLeadOut) {
      EXPECT_EQ(item->point_time, cd::BlockToBcdTime(4700));
    }
    if (item->point == cd::LeadInQ::kLastTrack) {
      // For this item the minute byte holds the number of the last track, 4, in place of a time.
      EXPECT_EQ(item->point_time, (std::array<uint8_t, 3>{0x04, 0, 0}));
    }
  }
  EXPECT_EQ(points, (std::vector<uint8_t>{1, 2, 3, 4, 0xA0, 0xA1, 0xA2}));

  // Its R to W channels hold the CD-TEXT packs, four a block, round and round.
  std::vector<uint8_t> packs;
  // Five blocks of four packs make 20, which is four rounds of the five packs. The rounds do not
  // line up with the blocks: the second block holds pack 4 and then packs 0, 1 and 2.
  for (int32_t block = kLeadInStart; block < kLeadInStart + 5; ++block) {
    const auto raw = maker.At(block);
    for (const auto& pack : cd::RwToPacks(raw)) packs.insert(packs.end(), pack.begin(), pack.end());
  }
  std::vector<uint8_t> expected;
  for (int round = 0; round < 4; ++round) {
    expected.insert(expected.end(), plan.cd_text.begin(), plan.cd_text.end());
  }
  EXPECT_EQ(packs, expected);

  const auto position = [&](int32_t block) {
    const auto q = cd::SubChannelQ::Parse(QOf(maker.At(block)));
    EXPECT_TRUE(q.has_value()) << block;
    // A block that does not parse is reported and then stands as an empty position, so the
    // remaining rows are still checked.
    return q.value_or(cd::SubChannelQ{});
  };
  // In a pause track_frames counts down to index 1: block 1001 gives 1225 - 1001 = 224. In the
  // track it counts up from index 1 even past a mark: block 1730 gives 1730 - 1225 = 505, not 5.
  // In the lead-out it counts from 4700.
  const struct {
    int32_t block;
    uint8_t track, index;
    uint32_t track_frames;
    bool pause;
  } positions[] = {
      {-150, 1, 0, 150, true},   {-1, 1, 0, 1, true},      {0, 1, 1, 0, false},
      {1001, 2, 0, 224, true},   {1224, 2, 0, 1, true},    {1226, 2, 1, 1, false},
      {1724, 2, 1, 499, false},  {1730, 2, 2, 505, false}, {2430, 2, 3, 1205, false},
      {3300, 3, 1, 75, false},   {3526, 4, 0, 374, true},  {4699, 4, 1, 799, false},
      {4701, 0xAA, 1, 1, false},
  };
  for (const auto& p : positions) {
    SCOPED_TRACE(p.block);
    const cd::SubChannelQ q = position(p.block);
    EXPECT_EQ(q.track, p.track);
    EXPECT_EQ(q.index, p.index);
    EXPECT_EQ(q.track_frames, p.track_frames);
    EXPECT_EQ(q.block, p.block);
    // P is expected in the pauses alone, so the lead-out block 4701 must be without it.
    EXPECT_EQ(PIsSet(maker.At(p.block)), p.pause);
  }

  // Once in a hundred blocks the catalogue number, and in a track with one its ISRC.
  const auto number = [&](int32_t block) {
    return cd::SubChannelNumber::Parse(QOf(maker.At(block)));
  };
  EXPECT_EQ(number(1325).value_or(cd::SubChannelNumber{}).number, "0123456789012");
  EXPECT_EQ(number(1375).value_or(cd::SubChannelNumber{}).number, "DEXY01234567");
  // The frame is the block's place within its second, with the 150 blocks before block 0 counted
  // in: 1525 % 75 = 25.
  EXPECT_EQ(number(1375).value_or(cd::SubChannelNumber{}).frame, (1375 + 150) % 75);
  EXPECT_FALSE(number(3375).has_value());  // track 3 has none
  EXPECT_FALSE(number(1075).has_value());  // nor has a pause
  // Where an index begins or ends the position stays, or readers would see it a block late.
  for (const int32_t boundary : {1225, 1725, 2425, 3525, 1724, 3224}) {
    // Blocks 1225, 1725, 2425 and 3525 lie 25 past a hundred, as 1325 does, yet must not carry the
    // catalogue number. Blocks 1724 and 3224 are the last ones of an index.
    EXPECT_FALSE(number(boundary).has_value()) << boundary;
  }
}

std::vector<uint8_t> Tone(bool big_endian, int amplitude) {
  std::vector<uint8_t> bytes;
  // Eight CD blocks of 588 stereo samples, each sample two bytes per channel, make 8 * 2352 bytes.
  // The sine moves by at most 0.05 of its amplitude from one sample to the next, so 20000 changes
  // by no more than about 1000.
  for (int i = 0; i < 8 * 588; ++i) {
    const auto sample = static_cast<uint16_t>(amplitude * std::sin(i * 0.05));
    for (int channel = 0; channel < 2; ++channel) {
      bytes.push_back(static_cast<uint8_t>(big_endian ? sample >> 8 : sample));
      bytes.push_back(static_cast<uint8_t>(big_endian ? sample : sample >> 8));
    }
  }
  return bytes;
}

TEST(MmcAudioByteOrder, IsTheOneInWhichNeighbouringSamplesLieClose) {
  for (const int amplitude : {20000, 300, 3}) {
    SCOPED_TRACE(amplitude);
    EXPECT_EQ(mmc::IsBigEndianAudio(Tone(false, amplitude)), false);
    EXPECT_EQ(mmc::IsBigEndianAudio(Tone(true, amplitude)), true);
  }
  // Silence reads the same in both orders, and noise is equally rough in both, so neither may
  // yield a guess.
  EXPECT_EQ(mmc::IsBigEndianAudio(std::vector<uint8_t>(2352 * 8)), std::nullopt);
  const std::string noise = RandomBytes(2352 * 8);
  EXPECT_EQ(
      mmc::IsBigEndianAudio(ByteView(reinterpret_cast<const uint8_t*>(noise.data()), noise.size())),
      std::nullopt);

  std::vector<uint8_t> samples = {0x12, 0x34, 0x56, 0x78};
  mmc::SwapSampleBytes(samples);
  EXPECT_EQ(samples, (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));
}

}  // namespace
}  // namespace vorx::test
