/*
 * Checks closing a recorded disc, asking whether it is closed, and the refusal to reopen one
 * without a UDF volume. Each test records some blocks, lets its access go and then calls the
 * services with the device handle. Afterwards it looks at the answer, the state of the disc and
 * whether the medium can be removed again, which must hold after failures too.
 */
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

using VideoRecordingCloseTest = DriveBlocksTest;

// The vector's address travels as an integer and is turned back here, so the vector must outlive
// the call.
int32_t VORX_CDECL Remember(intptr_t user, int32_t percent) {
  reinterpret_cast<std::vector<int32_t>*>(user)->push_back(percent);
  return 0;
}

TEST_F(VideoRecordingCloseTest, FinalizingClosesTheDiscAndReportsItsProgress) {
  Insert("dvd+r:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(32)), Ok);
  access_.reset();
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(device_), 0);
  std::vector<int32_t> seen;
  // The drive reports an operation in progress for a while, so finalizing has to wait it out
  // instead of taking the report for a failure.
  drive_.StayBusy(20, Sense::OperationInProgress);
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, Remember, reinterpret_cast<intptr_t>(&seen)),
            VORX_VR_OK);
  EXPECT_TRUE(drive_.State().disc.finalized);
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(device_), 1);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 2);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::ranges::is_sorted(seen));
  EXPECT_FALSE(drive_.State().removal_prevented);
}

TEST_F(VideoRecordingCloseTest, ASequentialDvdMinusRwIsFinalizedAndSaysSo) {
  Insert("dvd-rw:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(32)), Ok);
  access_.reset();
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(device_), 0);
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_OK);
  EXPECT_TRUE(drive_.State().disc.finalized);
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(device_), 1);
  EXPECT_TRUE(Holds(0, Blocks(32)));
  EXPECT_FALSE(drive_.State().removal_prevented);
}

TEST_F(VideoRecordingCloseTest, ADvdMinusRwInRestrictedOverwriteIsClosedInPlace) {
  Insert("dvd-rw-formatted:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(32)), Ok);
  access_.reset();
  // Unlike the other closes here, this one passes 0 as its second argument. The recorded blocks
  // must survive it.
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 0, nullptr, 0), VORX_VR_OK);
  EXPECT_TRUE(Holds(0, Blocks(32)));
  EXPECT_FALSE(drive_.State().removal_prevented);
}

TEST_F(VideoRecordingCloseTest, AFailedCloseAnswersFailureAndLeavesTheDriveFree) {
  Insert("dvd+r:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(32)), Ok);
  access_.reset();
  // The close command fails eight times in a row, so a few repeated attempts do not turn the
  // answer into success.
  drive_.Inject({.opcode = Opcode::CloseTrackSession, .times = 8});
  EXPECT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_FAILED);
  EXPECT_FALSE(drive_.State().disc.finalized);
  EXPECT_FALSE(drive_.State().removal_prevented);
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(device_), 0);
  EXPECT_EQ(VorxDVDMRWVRFinalizeDisc(nullptr, 1, nullptr, 0), VORX_VR_FAILED);
  // A null device gives 0 like an open disc does, so 0 alone does not prove that a disc was looked
  // at.
  EXPECT_EQ(VorxDVDMRWVRIsDiscFinalized(nullptr), 0);
}

TEST_F(VideoRecordingCloseTest, UnfinalizingADiscWithoutAGrowableUdfVolumeFailsAndWritesNothing) {
  Insert("dvd-rw-formatted:4096");
  EXPECT_EQ(Put(Open(), 0, Blocks(64)), Ok);
  access_.reset();
  std::vector<int32_t> seen;
  EXPECT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, Remember, reinterpret_cast<intptr_t>(&seen)),
            VORX_VR_FAILED);
  EXPECT_NE(Errors().find("Can't create file system driver"), std::string::npos) << Errors();
  // A caller's progress display still comes to its end when reopening fails.
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(Holds(0, Blocks(64)));
  EXPECT_FALSE(drive_.State().removal_prevented);
  EXPECT_EQ(VorxDVDMRWVRUnFinalizeDisc(nullptr, nullptr, 0), VORX_VR_FAILED);
  expects_refusals_ = true;
}

}  // namespace
}  // namespace vorx::test
