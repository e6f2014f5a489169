// A DVD+R as a video recorder leaves it, for the tests of its services.
#pragma once

#include "formats/dvd/rsat_table.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/video_recording.h"

namespace vorx::test {

inline constexpr uint32_t kAnchor = 32;
inline constexpr uint32_t kGroup = RsatTable::kGroupBlocks;

// A prepared DVD+R: the start is reserved, and behind it each recording state that a test records
// holds the groups that stand for the first blocks, followed by the state's table.
class VideoRecordingTest : public DriveBlocksTest {
 protected:
  void SetUp() override {
    DriveBlocksTest::SetUp();
    Insert("dvd+r:20000");
    ASSERT_EQ(VorxDVDPRVRPrepareMedium(device_), VORX_VR_OK);
  }

  // Records `start` (whole groups) for the first blocks of the disc and answers the block of the
  // state's table.
  uint32_t Record(uint16_t number, uint32_t previous_table, const std::string& start) {
    next_ = drive_.State().disc.tracks.back().next_writable();
    const uint32_t groups = static_cast<uint32_t>(start.size() / (kGroup * 2048));
    RsatTable table(number, previous_table);
    for (uint32_t group = 0; group < groups; ++group) table.SetEntry(group, next_ + group * kGroup);
    std::string anchor(kAnchor * 2048, 0);
    std::ranges::copy(table.bytes(), anchor.begin());
    EXPECT_EQ(Put(Open(), next_, start + anchor, Path::Direct), Ok);
    EXPECT_EQ(access_->Flush(), Ok);
    access_.reset();
    return next_ + groups * kGroup;
  }
  uint32_t Record(uint16_t number, uint32_t previous_table) {
    return Record(number, previous_table, Blocks(kGroup, 100 + number));
  }
  // The start of the disc as a reader that honours the tables sees it.
  std::optional<std::string> Start(uint32_t blocks = kGroup) {
    auto found = Get(Open(VORX_BLOCKS_READ_ONLY), 0, blocks);
    access_.reset();
    return found;
  }
  bool Unlocked() const { return !drive_.State().removal_prevented; }

  int context_ = 0;
  uint32_t next_ = 0;
};

}  // namespace vorx::test
