// The robot functions of the C interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/devices/device_handle.h"
#include "platform/format.h"
#include "robots/gui_managers.h"
#include "robots/robo_association.h"
#include "robots/transports/serial_registry.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {
namespace {

// Calls the C robot functions on an image recorder opened for each test and reads the result back
// from the recorder's association. Associating a robot or setting a flag replaces that
// association, and with it a share of the port in the registry changes hands. The registry's own
// tests below take ports directly and need no recorder.
class RobotFunctions : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    device_ = OpenImageRecorder();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    // Gives the port share back before the library closes, so that later tests which count shares
    // do not find it.
    FromHandle(device_)->SetRoboAssociation(nullptr);
    LibraryTest::TearDown();
  }

  // Looked up anew on each call, because a function that changes the association puts another
  // object in its place.
  const CRoboAssociation* Association() const { return GetRoboAssociation(*FromHandle(device_)); }

  VORX_DEVICE_HANDLE device_ = nullptr;
};

TEST_F(RobotFunctions, NoRobotDriverIsListed) {
  VORX_ROBO_DRIVER_LIST* list = VorxGetAvailableRoboDrivers();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
  // The list belongs to the caller and must be freed even when it is empty.
  VorxFreeMem(list);
}

TEST_F(RobotFunctions, FlagsNeedAKnownKindThenAnAssociation) {
  // The kind is checked before the device: an unknown kind answers 2 even for a null device, and a
  // known one answers 1 when there is no association.
  EXPECT_EQ(VorxSetRoboFlag(nullptr, 2, 1), 2);
  EXPECT_EQ(VorxSetRoboFlag(nullptr, VORX_ROBO_FLAG_MARKED, 1), 1);
  EXPECT_EQ(VorxSetRoboFlag(device_, VORX_ROBO_FLAG_MARKED, 1), 1);
  EXPECT_EQ(Association(), nullptr);

  EXPECT_EQ(VorxAssociateRobo(device_, u"RoboX", VORX_COMMNODE_COM, 3, nullptr, nullptr),
            VORXAPI_ROBO_OK);
  // Good only until the next flag is set, which replaces the association by a changed copy.
  const CRoboAssociation* before = Association();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->attempt_limit(), CRoboAssociation::kDefaultAttemptLimit);
  EXPECT_EQ(before->marked(), 0);
  EXPECT_EQ(VorxSetRoboFlag(device_, VORX_ROBO_FLAG_MARKED, 1), 0);
  EXPECT_EQ(VorxSetRoboFlag(device_, VORX_ROBO_FLAG_ATTEMPT_LIMIT, 0), 0);
  EXPECT_EQ(Association()->marked(), 1);
  EXPECT_EQ(Association()->attempt_limit(), 0);
  EXPECT_EQ(VorxSetRoboFlag(device_, -1, 0), 2);
  // The copy shares the port: one share each, the old one's given back.
  EXPECT_EQ(CountShares(3), 1);
}

TEST_F(RobotFunctions, AnAssociationNamesDriverPortAndRecorder) {
  const CRecorderInfo& recorder = *FromHandle(device_);
  // 7 is no known port type, and the association falls back to a serial port instead of failing.
  EXPECT_EQ(
      VorxAssociateRobo(device_, u"RoboX", static_cast<VORX_COMMNODE_TYPE>(7), 3, nullptr, nullptr),
      VORXAPI_ROBO_OK);
  ASSERT_NE(Association(), nullptr);
  EXPECT_EQ(Association()->transport()->GetType(), TransportType::Serial);
  EXPECT_EQ(Association()->printer(), nullptr);
  // The status is type, port, host and target, then a colon and the driver: host 1 and target 0
  // would give "0,3,1,0:RoboX".
  EXPECT_EQ(Association()->FormatStatus(),
            u"0,3," + FormatStringW(u"%i,%i", recorder.host(), recorder.target()) + u":RoboX");

  EXPECT_EQ(
      VorxAssociateRobo(
          device_, nullptr, VORX_COMMNODE_COM_1, 4, [](void*) -> int32_t { return 0; }, nullptr),
      VORXAPI_ROBO_OK);
  ASSERT_NE(Association()->printer(), nullptr);
  EXPECT_TRUE(Association()->FormatStatus().ends_with(u":"));  // no driver name: empty
  EXPECT_EQ(CountShares(3), 0);  // the association it replaced gave its share back

  EXPECT_EQ(VorxAssociateRobo(nullptr, u"RoboX", VORX_COMMNODE_COM, 3, nullptr, nullptr),
            VORXAPI_ROBO_NO_DEVICE);
}

TEST_F(RobotFunctions, TheStatusOfAnAssociationWithoutTransportHasTypeZeroAndPortOne) {
  CRoboAssociation association(TransportType::Serial, 5, u"Arm", nullptr, 2, 1, nullptr);
  // Clear() drops the transport and the driver name but keeps the recorder's numbers 2 and 1. The
  // port then reads 1, not the 5 it was made with.
  association.Clear();
  EXPECT_EQ(association.FormatStatus(), u"0,1,2,1:");
}

// Types 1 and 2 report type 0, so they are never found again; a type 0 request finds them.
TEST(SerialRegistry, SerialPortsShareByTypeZeroAndNumber) {
  const auto first = GetSharedSerial(TransportType::Serial, 42, nullptr);
  const auto second = GetSharedSerial(TransportType::Serial, 42, nullptr);
  // Two proxies hold one entry, so the shares are 2 while the registry grew by one at most.
  EXPECT_EQ(CountShares(42), 2);
  const size_t entries = CountSharedTransports();
  const auto own = GetSharedSerial(TransportType::SerialOne, 43, nullptr);
  const auto other_own = GetSharedSerial(TransportType::SerialOne, 43, nullptr);
  EXPECT_EQ(CountSharedTransports(), entries + 2);
  EXPECT_EQ(other_own->GetType(), TransportType::Serial);
}

// A failed Open() still holds the port until Close(), or until its proxy goes.
TEST(SerialRegistry, AProxyThatDiesHoldingThePortLetsTheNextOneIn) {
  constexpr int32_t kMissingPort = 99;  // no such device here
  auto holder = GetSharedSerial(TransportType::Serial, kMissingPort, nullptr);
  const auto waiter = GetSharedSerial(TransportType::Serial, kMissingPort, nullptr);
  ASSERT_EQ(holder->Open(), 0);
  std::atomic<bool> opened = false;
  std::thread other([&] {
    // Blocks while the holder has the port. It fails to open as well, but only after the holder is
    // gone.
    waiter->Open();
    opened = true;
    waiter->Close();
  });
  // Gives the other thread time to reach Open(). If it is slower than that, the check below still
  // holds, so a busy machine cannot make the test fail here.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(opened);
  // Destroyed without Close(): the proxy's end alone must let the waiter in.
  holder.reset();
  other.join();
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace vorx::test
