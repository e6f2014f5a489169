/*
 * Records several states on a simulated DVD+R, each with a table that leads back to the one
 * before, then counts, restores and fixates them. Restoring writes an older state again at the end
 * of the track, and fixating copies the current one to the start of the disc and finalizes it. The
 * failing cases also check that the drive is unlocked afterwards.
 */
#include "tests/fsaccess/discservices/video_recording_fixture.h"

namespace vorx::test {
namespace {

TEST_F(VideoRecordingTest, CountsRestoresAndFixatesRecordingStates) {
  uint32_t table = Record(0, 0);
  table = Record(1, table);
  Record(2, table);
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, &context_), 3u);
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, nullptr), 0u);
  EXPECT_TRUE(Start() == Blocks(kGroup, 102));

  // Going back to state 1 drops state 2 from the count, although its blocks stay recorded.
  ASSERT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 1), VORX_VR_OK);
  EXPECT_TRUE(Start() == Blocks(kGroup, 101));
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, &context_), 2u);
  // The restored table still leads back to the first state, and a number from the newest on
  // repeats the newest.
  ASSERT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_OK);
  ASSERT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 7), VORX_VR_OK);
  EXPECT_TRUE(Start() == Blocks(kGroup, 100));

  ASSERT_EQ(VorxDVDPRVRFixateVideoSession(device_, &context_), VORX_VR_OK);
  EXPECT_TRUE(Holds(0, Blocks(kGroup, 100)));
  EXPECT_TRUE(Holds(kGroup, std::string(kGroup * 2048, 0)));
  EXPECT_TRUE(drive_.State().disc.finalized);
  EXPECT_TRUE(Unlocked());
}

TEST_F(VideoRecordingTest, ABrokenOrCyclicChainRestoresNothing) {
  const uint32_t first = Record(0, 0);
  // The table will lie one group past the next writable block, so this address is its own.
  Record(3, drive_.State().disc.tracks.back().next_writable() + kGroup);  // leads to itself
  const uint32_t written = drive_.State().disc.tracks.back().recorded;
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_FAILED);
  // State 3 is the newest, so it is found without following the broken link.
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 3), VORX_VR_OK);
  Record(2, first + 1);  // a block that holds no table
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_FAILED);
  // Two anchors and one group cover the successful restore and the last Record, so the failed
  // restores added nothing.
  EXPECT_EQ(drive_.State().disc.tracks.back().recorded, written + 2 * kAnchor + kGroup);
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, nullptr, 2), VORX_VR_FAILED);
}

TEST_F(VideoRecordingTest, AFailedCopyStillClosesTheDiscAndAnswersFailure) {
  Record(0, 0);
  // The copy starts at the next writable block, so its very first write fails.
  drive_.FailWrite(drive_.State().disc.tracks.back().next_writable());
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_FAILED);
  EXPECT_TRUE(Unlocked());
  drive_.ClearFaults();
  // Block 3 lies in the group that fixating copies to the start; the disc is finalized all the
  // same.
  drive_.FailWrite(3);
  EXPECT_EQ(VorxDVDPRVRFixateVideoSessionNoHCB(device_, &context_), VORX_VR_FAILED);
  EXPECT_TRUE(drive_.State().disc.finalized);
  EXPECT_TRUE(Unlocked());
}

TEST_F(VideoRecordingTest, WithoutATableThereIsNothingToCountOrFixate) {
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, &context_), 0u);
  EXPECT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_FAILED);
  EXPECT_EQ(VorxDVDPRVRFixateVideoSession(device_, &context_), VORX_VR_FAILED);
  EXPECT_FALSE(drive_.State().disc.finalized);
  EXPECT_EQ(VorxDVDPRVRPrepareMedium(nullptr), VORX_VR_FAILED);
}

}  // namespace
}  // namespace vorx::test
