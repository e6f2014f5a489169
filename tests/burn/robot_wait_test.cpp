// The wait for discs on a recorder whose robot brings them, with a robot driver of the test's own.
#include "burn/wait/wait_for_discs.h"
#include "core/devices/device_handle.h"
#include "core/recorders/recorder_array.h"
#include "robots/robo_association.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/robots/test_robot.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

// The medium mask is set on construction, so a compilation without any content already says that
// it wants a CD.
class AnyCd final : public CCompilation {
 public:
  AnyCd() { SetMediumTypeMask(DISC_MEDIA_TYPE::CD); }
  std::u16string_view GetName() const override { return u"AnyCd"; }
};

// Owns what the wait works on and hands out references to its members, so it has to live until the
// wait returns.
class WaitContext final : public IBurnContext {
 public:
  CRecArray& GetRecorders() override { return recorders; }
  CCompilation& GetCompilation() override { return compilation; }
  BurnSettings& GetSettings() override { return settings; }

  CRecArray recorders;
  AnyCd compilation;
  BurnSettings settings;
};

// The job's side of the robots: it puts a disc into the drive when the trays are to be loaded.
class LoadingRobots final : public CAbstractGlobalRoboGuiManager {
 public:
  explicit LoadingRobots(std::function<void()> load)
      : CAbstractGlobalRoboGuiManager(nullptr), load_(std::move(load)) {}

  // Runs the test's action inside the call, so a disc it inserts is in the drive before the wait
  // goes on. An empty action plays a robot that brings nothing.
  int32_t WantsTraysLoaded() override {
    ++loads;
    load_();
    return 1;
  }
  int32_t OnIdle() override { return 0; }
  CUserDialogHandle* CreateMoveDiscDialog(const char*, int32_t, int32_t) override {
    return nullptr;
  }
  CUserDialogHandle* CreateMessageDialog(const char*, const std::u16string&, int32_t) override {
    return nullptr;
  }
  CUserDialogHandle* CreateRobotDialog(const char*) override { return nullptr; }
  int32_t QueryUserInterface() override { return 0; }

  int loads = 0;

 private:
  std::function<void()> load_;
};

class RobotWait : public BurnTest {
 protected:
  // The device must be open before a robot can be associated with it. A failed ASSERT here keeps
  // the test body from running.
  void SetUp() override {
    BurnTest::SetUp();
    device_ = OpenDrive('E');
    ASSERT_NE(device_, nullptr);
    ASSERT_EQ(VorxAssociateRobo(device_, u"TestRobot", VORX_COMMNODE_COM, 3, nullptr, nullptr),
              VORXAPI_ROBO_OK);
    on_dialog_ = [this](int32_t request, intptr_t, intptr_t) {
      // Only requests for a disc are counted; other dialogs get the same default answer but leave
      // prompts_ alone.
      if (request == VORX_DIALOG_WAIT_FOR_DISC) ++prompts_;
      return VORX_ANSWER_DEFAULT;
    };
  }
  void TearDown() override {
    // The association is taken off while the device is still open, before the base class tears
    // down.
    FromHandle(device_)->SetRoboAssociation(nullptr);
    BurnTest::TearDown();
  }

  // Builds a robot manager and a context with one recorder for a single wait. The global manager
  // is the caller's, so its load count can be read afterwards.
  bool Wait(LoadingRobots& global) {
    CRecorderInfo& recorder = *FromHandle(device_);
    const CRoboAssociation& association = *GetRoboAssociation(recorder);
    CAbstractRoboGuiManager robot(association, association.transport(), recorder.GetDriver(),
                                  &global, nullptr, u"", &list_);
    WaitContext context;
    context.recorders.Add(&recorder);
    return WaitForDiscMulti(context, nullptr, {.recorders = {&robot}, .global = &global});
  }

  SimulatedDrive drive_{"empty"};
  VORX_DEVICE_HANDLE device_ = nullptr;
  TestRobotList list_;
  int prompts_ = 0;
};

TEST_F(RobotWait, TheRobotBringsTheDiscAndTheUserIsNotAsked) {
  // The drive starts empty, so the wait can succeed only through this insertion.
  LoadingRobots robots([this] { drive_.Insert("cd-r"); });
  EXPECT_TRUE(Wait(robots)) << Errors();
  EXPECT_EQ(robots.loads, 1);
  EXPECT_EQ(prompts_, 0);
  EXPECT_FALSE(drive_.State().tray_open);
}

// Once the robot has brought as many discs as the association allows, the user is asked.
TEST_F(RobotWait, AfterItsAttemptsTheUserIsAskedAndMayGiveUp) {
  // With a limit of 1 and a robot that brings nothing, the single attempt is used up and the wait
  // must turn to the user, hence one load and one prompt.
  ASSERT_EQ(VorxSetRoboFlag(device_, VORX_ROBO_FLAG_ATTEMPT_LIMIT, 1), 0);
  LoadingRobots robots([] {});
  // Turns true only after the user has been asked, so the wait cannot be given up before the
  // prompt that the test counts.
  on_idle_ = [this] { return prompts_ > 0; };
  EXPECT_FALSE(Wait(robots));
  EXPECT_EQ(robots.loads, 1);
  EXPECT_EQ(prompts_, 1);
}

}  // namespace
}  // namespace vorx::test
