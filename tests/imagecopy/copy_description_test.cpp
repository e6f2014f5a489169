/*
 * Tests how a copy compilation turns a disc's track record and cue lines into items, reads through
 * them and classifies their layout; further tests cover the error texts, read speeds and medium
 * masks. A Layout holds what FixedSource answers, and Tracks() makes regular ones that a test may
 * then edit. The layout has to be in place before the items are built, since the build asks the
 * source for it.
 */
#include "imagecopy/copy/copy_description.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imagecopy/copy/cd_copy_compilation.h"
#include "support/errors/disc_copy_error.h"
#include "tests/support/empty_tracks.h"

namespace vorx::test {
namespace {

// One cue line. Index 0 begins a track's pause and index 1 its content; track 0xAA is the
// lead-out, where the last track ends.
struct Line {
  uint32_t track;
  uint32_t index;
  int32_t address;
  uint8_t state = 0;
};

// The track numbers are independent of the modes and lines, so that a test can make them disagree.
struct Layout {
  uint8_t first = 1;
  uint8_t last = 1;
  std::vector<TRACKMODE> modes;
  std::vector<Line> lines;  // the last one closes the ones before
};

// A copy source that answers a fixed layout and counts what is read.
class FixedSource final : public CopySource {
 public:
  explicit FixedSource(DISC_MEDIA_TYPE medium = DISC_MEDIA_TYPE::CDR) : disc_(medium) {}

  int32_t QueryAddress(int32_t first_block) override { return first_block; }
  int32_t ReadBlocks(void* buffer, int32_t first_block, uint32_t count,
                     uint32_t block_size) override {
    reads.push_back({first_block, count});
    // A byte other than zero marks what came from the source, as against the zeros of an empty
    // track.
    std::memset(buffer, 0xAB, size_t{count} * block_size);
    return 0;
  }
  const CTrackInfo* GetDiscInfo() override { return &disc_; }
  PFileLocation GetDriveLocation() override { return {}; }
  int32_t OpenTrack(int32_t) override { return 0; }
  void CloseTrack(int32_t) override {}
  int32_t GetDaoRecord(int32_t, DaoInfoRecord& record) override {
    record.first_track = layout.first;
    record.last_track = layout.last;
    // Slots count from 0 and tracks from 1, so the mode of track 1 goes into slot 0.
    for (size_t i = 0; i < layout.modes.size(); ++i) {
      record.tracks[i].mode = static_cast<uint8_t>(layout.modes[i]);
    }
    return 0;
  }
  int32_t GetCueRecords(int32_t, std::vector<DaoLayoutInfo>& cue) override {
    for (const Line& line : layout.lines) {
      DaoLayoutInfo record = InitCueRecord(0x01, line.track, line.index, line.address);
      record.recording_state = line.state;
      cue.push_back(record);
    }
    return 0;
  }
  int32_t GetSessionNumber(int32_t) override { return 1; }
  int32_t GetFirstTrackIndex(int32_t) override { return 0; }

  Layout layout;
  std::vector<std::pair<int32_t, uint32_t>> reads;

 private:
  class Disc final : public EmptyTracks {
   public:
    explicit Disc(DISC_MEDIA_TYPE medium) : medium_(medium) {}
    DISC_MEDIA_TYPE GetMediumType() const override { return medium_; }

   private:
    const DISC_MEDIA_TYPE medium_;
  };
  Disc disc_;
};

// Tracks back to back with the given pauses; 300 blocks after each index 1.
Layout Tracks(const std::vector<std::pair<TRACKMODE, uint32_t>>& tracks) {
  Layout layout{.last = static_cast<uint8_t>(tracks.size())};
  int32_t at = 0;
  uint32_t number = 1;
  // Pauses of 150 and 90 give lines at 0, 150, 450 and 540, and the lead-out at 840.
  for (const auto& [mode, pause] : tracks) {
    layout.modes.push_back(mode);
    // A track without a pause gets no index 0 line at all.
    if (pause > 0) layout.lines.push_back({number, 0, at});
    at += static_cast<int32_t>(pause);
    layout.lines.push_back({number++, 1, at});
    at += 300;
  }
  layout.lines.push_back({0xAA, 1, at});
  return layout;
}

class CopyDescriptionTest : public testing::Test {
 protected:
  // A test may call this repeatedly: the layout is replaced, while source and description stay the
  // same objects.
  CopyBuildResult Build(const Layout& layout) {
    source_.layout = layout;
    description_.SetCopySource(&source_);
    return description_.BuildItemsForSession(kAllSessions);
  }

  // Declared before the description, and so destroyed after it, because the description is given a
  // pointer to it.
  FixedSource source_;
  CCopyCompilation description_;
};

TEST_F(CopyDescriptionTest, BuildsEachTrackFromItsCueLines) {
  Layout layout = Tracks({{TRM_AUDIO_NOPRE, 150}, {TRM_AUDIO_NOPRE, 90}});
  // Position 4 is the lead-out's, so the new line falls between track 2's index 1 at 540 and the
  // end at 840.
  layout.lines.insert(layout.lines.begin() + 4, {2, 2, 600});  // index 2 of track 2
  ASSERT_EQ(Build(layout), CopyBuildResult::Built);
  ASSERT_EQ(description_.GetItemCount(), 2u);
  TrackProperties second;
  CCopyItem* item = description_.GetItemForTrack(1);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->GetTrackInfo(second));
  EXPECT_EQ(item->first_block(), 540);
  EXPECT_EQ(second.track_number, 2);
  EXPECT_EQ(second.last_index, 2);
  // Each entry is the distance to the next line: 540 - 450 = 90 for the pause, then 600 - 540 = 60
  // and 840 - 600 = 240.
  EXPECT_EQ(second.index_blocks[0], 90u);
  EXPECT_EQ(second.index_blocks[1], 60u);
  EXPECT_EQ(second.index_blocks[2], 240u);
  EXPECT_EQ(second.block_size, 2352u);
  // Items count from 0, and -1 also finds the first one, whose successor is track 2.
  EXPECT_EQ(description_.GetItemForTrack(-1)->GetNextItem(), item);
  EXPECT_EQ(item->GetNextItem(), nullptr);
}

TEST_F(CopyDescriptionTest, RefusesRecordsThatNameNoTrackOrTooMany) {
  EXPECT_EQ(Build({.first = 3, .last = 2, .lines = {{3, 1, 0}, {0xAA, 1, 10}}}),
            CopyBuildResult::NoTrack);
  // The record holds 156 tracks.
  EXPECT_EQ(Build({.first = 1, .last = 255, .lines = {{1, 1, 0}, {0xAA, 1, 10}}}),
            CopyBuildResult::NoTrack);
  // Without any cue lines the answer is MissingInput, though the track numbers are valid.
  EXPECT_EQ(Build({.first = 1, .last = 1}), CopyBuildResult::MissingInput);
  EXPECT_EQ(description_.BuildItemsFromDAO(nullptr, nullptr, 0), CopyBuildResult::MissingInput);
}

TEST_F(CopyDescriptionTest, ATrackWithoutIndex1BeginsAtBlock0) {
  // The only line of track 1 is its index 0 at block 20, which must not be taken for the start.
  ASSERT_EQ(Build({.modes = {TRM_DATA_MODE1}, .lines = {{1, 0, 20}, {0xAA, 1, 320}}}),
            CopyBuildResult::Built);
  EXPECT_EQ(description_.GetItemForTrack(-1)->first_block(), 0);
}

TEST_F(CopyDescriptionTest, ReadsTheTrackFromIndex1ToItsEndAndZerosWithoutAsking) {
  Layout layout = Tracks({{TRM_DATA_MODE1, 150}, {TRM_DATA_MODE1, 150}});
  layout.lines[3].state = recording_state::kEmptyOrReserved;
  ASSERT_EQ(Build(layout), CopyBuildResult::Built);
  // Larger than the track's 300 blocks, so that the read has to stop at the track's end by itself.
  std::vector<uint8_t> buffer(400 * 2048);
  uint32_t read = 0;
  CCopyItem* first = description_.GetItemForTrack(0);
  ASSERT_TRUE(first->Open());
  ASSERT_TRUE(first->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &read));
  EXPECT_EQ(read, 300u * 2048);
  // One request, from index 1 at block 150: the pause before it is not read.
  EXPECT_EQ(source_.reads, (std::vector<std::pair<int32_t, uint32_t>>{{150, 300}}));
  first->Close();

  CCopyItem* second = description_.GetItemForTrack(1);
  ASSERT_TRUE(second->Open());
  ASSERT_TRUE(second->Read(buffer.data(), 2048, &read));
  // The buffer still held 0xAB from the first track, so a zero shows that Read filled it, and the
  // unchanged log shows that the source was not asked.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(source_.reads.size(), 1u);
}

TEST_F(CopyDescriptionTest, AnIndexBelowTheFirstItemsFindsNone) {
  // With one item, -1 and 0 are the indexes that find it; the neighbours on both sides find
  // nothing.
  ASSERT_EQ(Build(Tracks({{TRM_DATA_MODE1, 150}})), CopyBuildResult::Built);
  EXPECT_EQ(description_.GetItemForTrack(-2), nullptr);
  EXPECT_EQ(description_.GetItemForTrack(1), nullptr);
}

TEST(CopyTrackLayout, TellsTheLayoutsApart) {
  using enum CopyTrackLayout;
  constexpr auto kAudio = TRM_AUDIO_NOPRE;
  constexpr auto kData = TRM_DATA_MODE1;
  // Pauses of 143 and 157 are 7 blocks off 150 and still standard, while 158 is 8 off and is not.
  // A missing pause makes a lone CD data track need raw, but does not matter for the DVD-R.
  const struct {
    const char* name;
    std::vector<std::pair<TRACKMODE, uint32_t>> tracks;
    DISC_MEDIA_TYPE medium;
    CopyTrackLayout expected;
  } cases[] = {
      {"audio, pauses near 150", {{kAudio, 150}, {kAudio, 143}, {kAudio, 157}}, {}, Standard},
      {"audio, a pause of 158", {{kAudio, 150}, {kAudio, 158}}, {}, UnusualPauses},
      {"one data track", {{kData, 150}}, {}, Standard},
      {"one data track without its pause", {{kData, 0}}, {}, NeedsRaw},
      {"data, then audio", {{kData, 150}, {kAudio, 150}}, {}, Standard},
      {"data, then audio with an odd pause", {{kData, 150}, {kAudio, 20}}, {}, UnusualPauses},
      {"audio, then data", {{kAudio, 150}, {kData, 150}}, {}, NeedsRaw},
      {"data tracks of a DVD-R", {{kData, 0}, {kData, 0}}, DISC_MEDIA_TYPE::DVD_M_R, Standard},
      {"raw mode 2", {{TRM_DATA_RAW_MODE2, 150}}, {}, NeedsRaw},
  };
  for (const auto& [name, tracks, medium, expected] : cases) {
    SCOPED_TRACE(name);
    // An empty medium in the table stands for a CD-R.
    FixedSource source(medium == DISC_MEDIA_TYPE{} ? DISC_MEDIA_TYPE::CDR : medium);
    source.layout = Tracks(tracks);
    CCopyCompilation description;
    description.SetCopySource(&source);
    ASSERT_EQ(description.BuildItemsForSession(kAllSessions), CopyBuildResult::Built);
    EXPECT_EQ(description.ClassifyTrackLayout(), expected);
  }
  // A compilation for which nothing was built has no tracks to judge.
  EXPECT_EQ(CCopyCompilation().ClassifyTrackLayout(), NoTracks);
}

TEST(DiscCopyError, ShowsItsTableAndCdTimes) {
  const CDiscCopyError unknown(u"test", 1, 12345);
  EXPECT_EQ(unknown.Describe({}), CVorxError::Lines{u"User aborted"});
  EXPECT_TRUE(unknown.Fatal());
  EXPECT_EQ(unknown.GetErrorIcon(), ErrorKind::Error);
  // CD times run 150 blocks, or 2 seconds, ahead of block addresses, so block 0 shows as 00:02.00.
  EXPECT_EQ(CDiscCopyError(u"test", 1, -12, 0, false).Describe({}),
            (CVorxError::Lines{u"Unrecoverable read error at ", u"00:02.00"}));
  // 404850 + 150 = 405000 blocks are 90 minutes at 75 a second; this address is shown as a number,
  // not as a time.
  EXPECT_EQ(CDiscCopyError(u"test", 1, -12, 404850, false).Describe({})[1], u"LBA 404850");
  EXPECT_FALSE(CDiscCopyError(u"test", 1, -12, 7, true, 0).Fatal());
  // -151 + 150 = -1 wraps round to the last frame before 100 minutes, 99:59:74, one BCD byte for
  // each part.
  EXPECT_EQ(LbaToBcdMsf(-151), (std::array<uint8_t, 3>{0x99, 0x59, 0x74}));
  EXPECT_EQ(CopyMsfAddress(0), (std::array<uint8_t, 4>{0, 0x00, 0x02, 0x00}));
  // No 150 is added here: 4500 blocks are a minute, and 76 are a second and a frame.
  EXPECT_EQ(FormatCdTime(4500 + 76), u"01:01.01");

  CDiscCopyError results(u"test", 1, -27);
  results.AddLine(u"track 1");
  // Added lines appear only when detail is asked for.
  EXPECT_TRUE(results.Describe({}).empty());
  EXPECT_EQ(results.Describe({.detail = true}),
            (CVorxError::Lines{u"Results of analyzing the source CD:", u"track 1"}));
}

TEST(CDCopyCompilation, ReadSpeedsAndMediaOfTheWait) {
  constexpr int32_t kUnlimited = CCDCopyCompilation::kUnlimitedReadSpeed;
  // Both 0 and 16777215 (0xFFFFFF) mean no limit; one below the latter is still passed through as
  // a speed.
  EXPECT_EQ(CCDCopyCompilation::SourceReadSpeed(0), kUnlimited);
  EXPECT_EQ(CCDCopyCompilation::SourceReadSpeed(16777214), 16777214);
  EXPECT_EQ(CCDCopyCompilation::SourceReadSpeed(16777215), kUnlimited);
  // The mask keeps the medium asked for and adds related ones; the Blu-ray case below gains no ROM
  // type, unlike CD and DVD.
  EXPECT_EQ(CCDCopyCompilation::ExpandMediumMaskForWait(DISC_MEDIA_TYPE::CDR),
            DISC_MEDIA_TYPE::CDR | DISC_MEDIA_TYPE::CD | DISC_MEDIA_TYPE::CDROM);
  EXPECT_EQ(CCDCopyCompilation::ExpandMediumMaskForWait(DISC_MEDIA_TYPE::DVD_P_R),
            DISC_MEDIA_TYPE::DVD_P_R | DISC_MEDIA_TYPE::DVD_ANY | DISC_MEDIA_TYPE::DVD_ROM);
  EXPECT_EQ(CCDCopyCompilation::ExpandMediumMaskForWait(DISC_MEDIA_TYPE::BD_R),
            DISC_MEDIA_TYPE::BD_R | DISC_MEDIA_TYPE::BD_ANY);
}

}  // namespace
}  // namespace vorx::test
