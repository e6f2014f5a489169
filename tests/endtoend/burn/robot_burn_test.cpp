// Burns and waits for discs on recorders tied to robots. No robot driver is listed, so the robots
// take no part and the burn runs as it does without them.
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using RobotBurn = BurnTest;

TEST_F(RobotBurn, ARecorderTiedToARobotStillBurnsAndWaits) {
  VORX_ROBO_DRIVER_LIST* drivers = VorxGetAvailableRoboDrivers();
  ASSERT_NE(drivers, nullptr);
  EXPECT_EQ(drivers->count, 0);
  VorxFreeMem(drivers);

  SimulatedDrive drive("cd-r");
  const VORX_DEVICE_HANDLE device = OpenDrive('E');
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(VorxSetRoboFlag(device, 2, 1), 2);
  EXPECT_EQ(VorxSetRoboFlag(device, VORX_ROBO_FLAG_MARKED, 1), 1);
  static int labels;
  labels = 0;
  EXPECT_EQ(VorxAssociateRobo(
                device, u"RoboX", VORX_COMMNODE_COM, 3,
                [](void*) -> int32_t { return ++labels, 0; }, nullptr),
            VORXAPI_ROBO_OK);
  EXPECT_EQ(VorxSetRoboFlag(device, VORX_ROBO_FLAG_MARKED, 1), 0);

  std::vector<int32_t> requests;
  on_dialog_ = [&](int32_t request, intptr_t, intptr_t) {
    requests.push_back(request);
    return VORX_ANSWER_DEFAULT;
  };
  EXPECT_EQ(Burn(device, VORX_MEDIA_CD), VORX_BURN_OK) << log_;
  ExpectDataIn(drive.HostFile());

  drive.Insert("cd-r");
  EXPECT_TRUE(VorxWaitForDisc(device, VORX_MEDIA_CD, VORX_BURN_WRITE, nullptr, 0, nullptr));
  EXPECT_EQ(std::ranges::count_if(requests, [](int32_t r) { return r >= 25 && r <= 27; }), 0);
  EXPECT_EQ(labels, 0);
}

}  // namespace
}  // namespace vorx::test
