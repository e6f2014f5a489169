#include "formats/dvd/rsat_table.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

constexpr uint32_t kAnchor = 32;
constexpr uint32_t kGroup = RsatTable::kGroupBlocks;

// A DVD+R as a video recorder leaves it: the start reserved, and after it for each recording state
// a group that stands for blocks 0 to 15, followed by the state's table.
class VideoRecordingTest : public DriveBlocksTest {
 protected:
  void SetUp() override {
    DriveBlocksTest::SetUp();
    Insert("dvd+r:20000");
    ASSERT_EQ(VorxDVDPRVRPrepareMedium(device_), VORX_VR_OK);
    next_ = drive_.State().disc.tracks.back().start;
  }

  // Answers the block of the state's table.
  uint32_t Record(uint16_t number, uint32_t previous_table) {
    RsatTable table(number, previous_table);
    table.SetEntry(0, next_);
    std::string anchor(kAnchor * 2048, 0);
    std::ranges::copy(table.bytes(), anchor.begin());
    EXPECT_EQ(Put(Open(), next_, Blocks(kGroup, 100 + number) + anchor, Path::Direct), Ok);
    EXPECT_EQ(access_->Flush(), Ok);
    access_.reset();
    next_ += kGroup + kAnchor;
    return next_ - kAnchor;
  }
  // The start of the disc as a reader that honours the tables sees it.
  std::optional<std::string> Start() {
    auto found = Get(Open(VORX_BLOCKS_READ_ONLY), 0, kGroup);
    access_.reset();
    return found;
  }
  bool Unlocked() const { return !drive_.State().removal_prevented; }

  int context_ = 0;
  uint32_t next_ = 0;
};

TEST_F(VideoRecordingTest, CountsTheStatesOfTheNewestTable) {
  uint32_t table = Record(0, 0);
  table = Record(1, table);
  Record(2, table);
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, &context_), 3u);
  EXPECT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, nullptr), 0u);
  EXPECT_TRUE(Start() == Blocks(kGroup, 102));
}

TEST_F(VideoRecordingTest, AFailedCopyStillClosesTheDiscAndAnswersFailure) {
  Record(0, 0);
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
