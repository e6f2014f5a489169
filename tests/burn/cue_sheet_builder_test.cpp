/*
 * Builds cue sheets from hand-linked lists of audio tracks and compares block addresses, track
 * numbers and byte positions with values worked out by hand. No drive is needed, as the layout is
 * pure arithmetic on track lengths. The record and the cue vector carry state from one
 * BuildDAOLayout call to the next, so a second call lays out a further session. The last two tests
 * cover refusals: too many tracks, and a recorder that cannot take cue sheets.
 */
#include <gtest/gtest.h>

#include "burn/dao/cue_sheet_builder.h"
#include "tests/core/scripted_driver.h"

namespace vorx {
namespace {

class Track : public CTransferItem {
 public:
  explicit Track(TrackProperties track) { SetTrackInfo(track); }
  bool Open() override { return true; }
  bool Read(void*, uint32_t, uint32_t* read) override { return *read = 0, true; }
  void Close() override {}
  CTransferItem* GetNextItem() override { return next; }
  std::u16string_view GetName() const override { return u"track"; }
  // Not owned: the test that links tracks must keep them alive during the layout.
  CTransferItem* next = nullptr;
};

TEST(CueSheetBuilder, LaysOutASessionAndTheNextOneAfterItsLeadOut) {
  Track second(TrackProperties::Of(TRM_AUDIO_NOPRE, 1000));
  // 18850 blocks, chosen so that the lead-out lands on a round number: 18850 + a pause of 150 +
  // 1000 = 20000.
  Track first(TrackProperties::Of(TRM_AUDIO_NOPRE, 20000 - 1000 - 150));
  first.next = &second;
  DaoInfoRecord record;
  std::vector<DaoLayoutInfo> cues;
  int64_t length = -1;
  ASSERT_TRUE(BuildDAOLayout(&first, {.media = DISC_MEDIA_TYPE::CDR}, record, cues, &length));
  ASSERT_EQ(cues.size(), 6u);  // lead-in, two indexes of each track, lead-out
  EXPECT_EQ(cues[0].address, -150);
  EXPECT_EQ(cues[2].address, 0);
  EXPECT_EQ(first.GetTrackNumber(), 0);  // the address of its index 1
  EXPECT_EQ(cues[5].track_bcd, 0xAA);
  EXPECT_EQ(cues[5].address, 20000);
  EXPECT_EQ(record.first_track, 1);
  EXPECT_EQ(record.last_track, 2);
  EXPECT_EQ(record.tracks[1].index0_position, uint64_t{(20000 - 1000) * 2352});
  EXPECT_EQ(length, 150 + 20150);  // the allowance before the first pause counts

  // A second session of a CD begins 6750 blocks after the first one's lead-out.
  Track next(TrackProperties::Of(TRM_AUDIO_NOPRE, 500));
  // The same record and cues go in again, so the six earlier cues stay and this session starts at
  // cues[6]. Its base is 20000 + 6750 = 26750.
  ASSERT_TRUE(BuildDAOLayout(&next, {.media = DISC_MEDIA_TYPE::CDR}, record, cues, nullptr));
  EXPECT_EQ(cues[6].address, 26750 + 4500);
  EXPECT_EQ(cues[8].address, 26750 + 150);
  EXPECT_EQ(record.last_track, 3);
}

TEST(CueSheetBuilder, RefusesMoreTracksThanTheRecordHolds) {
  std::vector<std::unique_ptr<Track>> tracks;
  // The <= makes one track more than fits.
  for (size_t i = 0; i <= DaoInfoRecord::kMaxTracks; ++i) {
    tracks.push_back(std::make_unique<Track>(TrackProperties::Of(TRM_AUDIO_NOPRE, 300)));
    if (i > 0) tracks[i - 1]->next = tracks[i].get();
  }
  DaoInfoRecord record;
  std::vector<DaoLayoutInfo> cues;
  EXPECT_FALSE(BuildDAOLayout(tracks.front().get(), {}, record, cues, nullptr));
  EXPECT_TRUE(cues.empty());
}

TEST(CueSheetBuilder, ARecorderWithoutCueSheetsAcceptsNoTrack) {
  Track track(TrackProperties::Of(TRM_DATA_MODE1, 1000));
  test::ScriptedDriver driver;
  driver.values[DriveProperty::DaoAbilities] = dao_ability::kRaw;
  EXPECT_FALSE(CheckTrackCapabilities(&track, &driver, true, true, -1));
  EXPECT_FALSE(CheckTrackCapabilities(&track, nullptr, true, true, -1));
}

}  // namespace
}  // namespace vorx
