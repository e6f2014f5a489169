/*
 * Exercises the services that keep the first 12272 blocks of a DVD for a video manager. Preparing
 * reserves that area on a DVD-R, and formats and clears a DVD-RW; finalizing then writes the
 * manager so that it ends exactly where the area ends. Finalizing builds on a prepared disc, so
 * preparing comes first wherever it should succeed. Refusals are checked by the answer and by what
 * the disc then holds.
 */
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

using TemporaryVmgiTest = DriveBlocksTest;

constexpr uint32_t kTemporaryArea = 12272;
// Clearing goes 16 blocks beyond the area, to 24 MiB in all.
constexpr uint32_t kCleared = 12288;

// `user` is the `user_data` of the progress record, here the address of a vector. With the answer
// 0 the service goes on to its end.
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
  // One track is the reserved area and the other takes the rest of the disc.
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0].reserved);
  EXPECT_EQ(tracks[0].size, kTemporaryArea);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 35, 99, 100}));
}

TEST_F(TemporaryVmgiTest, PreparingFormatsADvdMinusRwAndClearsItsStart) {
  Insert("dvd-rw:20000");
  Open();
  // Without recorded data at the start, the check for zeros below could pass on a disc that was
  // not cleared.
  EXPECT_EQ(Put(*access_, 0, Blocks(64), Path::Direct), Ok);
  access_.reset();
  ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
  EXPECT_TRUE(drive_.State().disc.is_overwritable());
  EXPECT_TRUE(Holds(0, std::string(kCleared * 2048, 0)));
  EXPECT_FALSE(drive_.State().removal_prevented);
}

TEST_F(TemporaryVmgiTest, AWriteErrorOrAnotherMediumAnswersFailure) {
  Insert("dvd-rw-formatted:20000");
  // Block 4000 is one of the 12288 that preparing clears, so the error strikes in the middle of
  // the clearing.
  drive_.FailWrite(4000);
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_FAILED);
  EXPECT_FALSE(drive_.State().removal_prevented);
  Insert("dvd+r:20000");
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_FAILED);
  EXPECT_EQ(VorxTEMPVMGIServicesPrepareMedium(nullptr, nullptr), VORX_VR_FAILED);
  expects_refusals_ = true;  // the failed write
}

// A video manager that the caller gives: IFO and VOB of whole sectors, their bytes numbered.
struct Manager {
  // IFO and VOB get different fillings, so that one found in the place of the other does not pass.
  explicit Manager(uint32_t ifo_sectors, uint32_t vob_sectors)
      : ifo(Blocks(ifo_sectors, 3)), vob(Blocks(vob_sectors, 4)) {}
  int32_t FinalizeOn(VORX_DEVICE_HANDLE device, uint32_t flags,
                     const VORX_PROGRESS* progress = nullptr) const {
    return VorxTEMPVMGIServicesFinalizeMediumEx(device, progress, flags, "HOLIDAY", u"Holiday",
                                                ifo.data(), ifo.size(), vob.data(), vob.size());
  }
  std::string ifo;
  std::string vob;
};

TEST_F(TemporaryVmgiTest, ClosingASessionOfADvdMinusRWritesTheGivenVideoManagerAtTheEndOfTheArea) {
  Insert("dvd-r:20000");
  ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
  const Manager manager(10, 20);
  std::vector<uint32_t> seen;
  const VORX_PROGRESS progress{.on_percent = Remember, .user_data = &seen};
  ASSERT_EQ(manager.FinalizeOn(device_, VORX_TEMPVMGI_WRITE_MANAGER | VORX_TEMPVMGI_CLOSE_SESSION,
                               &progress),
            VORX_VR_OK)
      << Errors();
  // The manager is laid out as IFO, VOB and the IFO again, counted back from the end of the area:
  // 12272 - 10 - 20 - 10 = 12232. The VOB follows at 12242, and the second IFO fills 12262 to
  // 12271.
  EXPECT_TRUE(Holds(12232, manager.ifo));
  EXPECT_TRUE(Holds(12242, manager.vob));
  EXPECT_TRUE(Holds(12262, manager.ifo));
  // A DVD-R has nothing of its own in the middle of the area: the file system goes on there.
  EXPECT_EQ(drive_.ReadBlocks(16, 1).substr(1, 5), "CD001");
  const auto& disc = drive_.State().disc;
  EXPECT_TRUE(disc.tracks[0].closed);
  EXPECT_FALSE(drive_.State().removal_prevented);
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 4), (std::vector<uint32_t>{0, 15, 30, 50}));
  EXPECT_EQ(seen.back(), 100u);
}

TEST_F(TemporaryVmgiTest, AVideoManagerThatDoesNotFitTheAreaIsRefusedBeforeAnythingIsWritten) {
  // The room needed is twice the IFO plus the VOB. On the DVD-RW, 20 + 9948 sectors fill the space
  // from 2304 to 12272 exactly, and one sector more is refused. On the DVD-R, 20 + 12253 is one
  // sector too many for the whole area. An IFO of 6200 would fit once, but its two copies need
  // 12400.
  struct Case {
    const char* medium;
    uint32_t ifo_sectors, vob_sectors;
    int32_t answer;
  };
  // A DVD-RW keeps the blocks from 704 to 2303 of its recorder, so its video manager begins
  // behind them.
  const Case cases[] = {{"dvd-rw:20000", 10, 12272 - 2304 - 20, VORX_VR_OK},
                        {"dvd-rw:20000", 10, 12272 - 2304 - 19, VORX_VR_FAILED},
                        {"dvd-r:20000", 10, 12272 - 19, VORX_VR_FAILED},
                        {"dvd-r:20000", 6200, 0, VORX_VR_FAILED}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.medium + std::to_string(test.vob_sectors));
    Insert(test.medium);
    ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
    const Manager manager(test.ifo_sectors, test.vob_sectors);
    EXPECT_EQ(manager.FinalizeOn(device_, VORX_TEMPVMGI_WRITE_MANAGER), test.answer);
    // With an IFO of 10 sectors the second copy begins at 12262 whatever the size of the VOB, so
    // this one place tells whether the manager was written.
    EXPECT_EQ(Holds(12262, manager.ifo), test.answer == VORX_VR_OK);
    EXPECT_FALSE(drive_.State().removal_prevented);
  }
  expects_refusals_ = true;  // the quick format of the DVD-RW
}

TEST_F(TemporaryVmgiTest, WithoutAVideoManagerAnywhereNothingIsWrittenAndTheDiscStaysOpen) {
  Insert("dvd-r:20000");
  ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
  EXPECT_EQ(VorxTEMPVMGIServicesFinalizeMedium(device_, nullptr, VORX_TEMPVMGI_WRITE_MANAGER, u"X",
                                               nullptr, 0, nullptr, 0),
            VORX_VR_FAILED);
  EXPECT_FALSE(drive_.State().disc.tracks[0].closed);
  // Preparing only reserved the track, so a count of 0 shows that the refused call recorded
  // nothing.
  EXPECT_EQ(drive_.State().disc.tracks[0].recorded, 0u);
  // A DVD+R is refused even with no flags set, and unfinalizing fails on it just as it does
  // without a device.
  Insert("dvd+r:20000");
  EXPECT_EQ(VorxTEMPVMGIServicesFinalizeMedium(device_, nullptr, 0, u"X", nullptr, 0, nullptr, 0),
            VORX_VR_FAILED);
  EXPECT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(device_), VORX_VR_FAILED);
  EXPECT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(nullptr), VORX_VR_FAILED);
}

}  // namespace
}  // namespace vorx::test
