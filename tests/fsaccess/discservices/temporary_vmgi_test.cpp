#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

using TemporaryVmgiTest = DriveBlocksTest;

constexpr uint32_t kTemporaryArea = 12272;
constexpr uint32_t kCleared = 12288;

VORX_BOOL VORX_CDECL Remember(void* user, uint32_t percent) {
  static_cast<std::vector<uint32_t>*>(user)->push_back(percent);
  return 0;
}

TEST_F(TemporaryVmgiTest, PreparingReservesTheStartOfADvdMinusR) {
  Insert("dvd-r:20000");
  std::vector<uint32_t> seen;
  const VORX_PROGRESS progress{.on_percent = Remember, .user_data = &seen};
  ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, &progress), VORX_VR_OK);
  const auto& tracks = drive_.State().disc.tracks;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0].reserved);
  EXPECT_EQ(tracks[0].size, kTemporaryArea);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 35, 99, 100}));
}

TEST_F(TemporaryVmgiTest, PreparingFormatsADvdMinusRwAndClearsItsStart) {
  Insert("dvd-rw:20000");
  Open();
  EXPECT_EQ(Put(*access_, 0, Blocks(64), Path::Direct), Ok);
  access_.reset();
  ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
  EXPECT_TRUE(drive_.State().disc.is_overwritable());
  EXPECT_TRUE(Holds(0, std::string(kCleared * 2048, 0)));
  EXPECT_FALSE(drive_.State().removal_prevented);
}

TEST_F(TemporaryVmgiTest, AWriteErrorOrAnotherMediumAnswersFailure) {
  Insert("dvd-rw-formatted:20000");
  drive_.FailWrite(4000);
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_FAILED);
  EXPECT_FALSE(drive_.State().removal_prevented);
  Insert("dvd+r:20000");
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_FAILED);
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(nullptr, nullptr), VORX_VR_FAILED);
  expects_refusals_ = true;  // the failed write
}

}  // namespace
}  // namespace vorx::test
