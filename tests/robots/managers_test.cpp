// The global robot manager and the per-recorder ones, driven by a robot driver of the tests.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "platform/unicode.h"
#include "robots/robo_association.h"
#include "tests/core/scripted_driver.h"
#include "tests/robots/test_robot.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {
namespace {

// Plays both sides of the robot managers: the tests ask for dialogs as a robot would, and the
// callbacks set here record what the caller is shown. A request only waits in the global manager
// until OnIdle() or WaitForSignal() runs on the caller's thread and passes it to the dialog
// callback. A recorder's manager forwards its requests to the same global one, so both kinds end
// in the same recorded lists.
class RobotManagers : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // What data holds depends on the request: the address of a structure for moves and messages,
    // but the dialog's number itself for a close. The structures are copied, since the tests read
    // them after the callback has returned.
    on_dialog_ = [this](int32_t request, intptr_t data, intptr_t) -> int32_t {
      requests_.push_back(request);
      if (request == VORX_DIALOG_ROBOT_MOVE_DISC) {
        moves_.push_back(*reinterpret_cast<const VORX_ROBO_MOVE_DISC*>(data));
      } else if (request == VORX_DIALOG_ROBOT_CLOSE) {
        closed_.push_back(static_cast<int32_t>(data));
      } else if (request == VORX_DIALOG_ROBOT_MESSAGE) {
        const auto* message = reinterpret_cast<const VORX_ROBO_MESSAGE*>(data);
        messages_.push_back({message->kind, ToUtf8(message->text)});
      }
      return message_answer_;
    };
    // The comma counts the call and then yields false.
    on_idle_ = [this] { return ++idles_, false; };
  }

  std::unique_ptr<CAbstractRoboGuiManager> MakeRecorderManager(IRoboPrinter* printer,
                                                               CDRDriver* drive = nullptr) {
    // The manager gets plain pointers to the global manager, the transport and the list, so it
    // must go before the fixture's members. The tests keep it in a local variable for that.
    return std::make_unique<CAbstractRoboGuiManager>(association_, association_.transport(), drive,
                                                     global_.get(), printer, u"", &list_);
  }

  std::unique_ptr<CAbstractGlobalRoboGuiManager> global_ = CreateAPIGlobalRoboGuiManager(nullptr);
  // Port 3 and the recorder numbers 1 and 0 come back in the section name "0,3,1,0:TestRobot" and
  // in "COM3".
  CRoboAssociation association_{TransportType::Serial, 3, u"TestRobot", nullptr, 1, 0, nullptr};
  TestRobotList list_;
  std::vector<int32_t> requests_;
  std::vector<VORX_ROBO_MOVE_DISC> moves_;
  std::vector<int32_t> closed_;
  std::vector<std::pair<int32_t, std::string>> messages_;
  // No is the answer that confirms a message, so by default each message shown is confirmed.
  int32_t message_answer_ = VORX_ANSWER_NO;
  int idles_ = 0;
};

TEST_F(RobotManagers, TheLogStartsWithTodaysDateAndGrowsByTimedLines) {
  const std::string log = ToUtf8(global_->GetLog());
  // regex_match must cover the whole text, so this also shows that a new log holds nothing beyond
  // the date line and one timed line.
  const std::regex start(
      R"(\n\[\d\d\.\d\d\.\d{4}\]-{36}\n\d\d:\d\d:\d\d\tRobot error messages from:\n)");
  EXPECT_TRUE(std::regex_match(log, start)) << log;
  global_->SetAbort(1);
  EXPECT_EQ(global_->GetAbort(), 1);
  EXPECT_TRUE(ToUtf8(global_->GetLog()).ends_with("\tAborted by user!\n"));
}

// A robot's thread asks; the caller's thread shows when it idles, a message first and alone.
TEST_F(RobotManagers, RequestsReachTheCallerInOrderWhenItIdles) {
  // Plain pointers, because the moment at which each handle is deleted is part of what is tested.
  CUserDialogHandle* message = nullptr;
  CUserDialogHandle* first = nullptr;
  CUserDialogHandle* second = nullptr;
  // The thread is joined before anyone idles, so making a dialog must not wait for it to be shown;
  // otherwise the join would hang.
  std::thread robot([&] {
    message = global_->CreateMessageDialog("robot", u"Insert discs", 2);
    first = global_->CreateMoveDiscDialog("robot", 1, 7);
    second = global_->CreateMoveDiscDialog("robot", 4, 2);
  });
  robot.join();
  delete first;  // before the caller idles: shown and closed in the same idle call

  EXPECT_EQ(global_->OnIdle(), 0);
  // The message holds the two moves back, and the idle callback is not reached in this call
  // either.
  EXPECT_EQ(requests_, (std::vector<int32_t>{VORX_DIALOG_ROBOT_MESSAGE}));
  EXPECT_EQ(idles_, 0);
  EXPECT_EQ(messages_, (std::vector<std::pair<int32_t, std::string>>{{2, "Insert discs"}}));
  EXPECT_EQ(message->GetResult(), CUserDialogHandle::kConfirmed);

  // With the message answered, one call shows both moves, then closes the one whose handle is
  // already deleted, and then reaches the idle callback.
  global_->OnIdle();
  EXPECT_EQ(requests_,
            (std::vector<int32_t>{VORX_DIALOG_ROBOT_MESSAGE, VORX_DIALOG_ROBOT_MOVE_DISC,
                                  VORX_DIALOG_ROBOT_MOVE_DISC, VORX_DIALOG_ROBOT_CLOSE}));
  ASSERT_EQ(moves_.size(), 2u);
  // Move dialogs are numbered from 1 in the order they were made; the message before them used up
  // no number.
  EXPECT_EQ(moves_[0].dialog, 1);
  EXPECT_EQ(moves_[0].from, 1);
  EXPECT_EQ(moves_[0].to, VORX_ROBO_LOCATION_NONE);  // 7 is no location
  EXPECT_EQ(moves_[1].dialog, 2);
  EXPECT_EQ(closed_, std::vector<int32_t>{1});
  EXPECT_EQ(idles_, 1);

  // Deleting the handle of a move that was shown asks for its close at the next idle. The message
  // adds nothing to the closed list.
  delete second;
  delete message;
  global_->OnIdle();
  EXPECT_EQ(closed_, (std::vector<int32_t>{1, 2}));
}

TEST_F(RobotManagers, AMessageWaitsForItsAnswerWhichOnlyNoConfirms) {
  message_answer_ = VORX_ANSWER_YES;
  std::unique_ptr<CUserDialogHandle> refused(global_->CreateMessageDialog("robot", u"a", 9));
  // The result stays open until an idle has shown the message, whatever the answer will be.
  EXPECT_EQ(refused->GetResult(), CUserDialogHandle::kOpen);
  global_->OnIdle();
  EXPECT_EQ(refused->GetResult(), CUserDialogHandle::kOther);
  EXPECT_EQ(messages_.back().first, 0);  // kinds above 3 are shown as 0

  // Without a dialog callback the answer counts as no, which confirms.
  VORX_DIALOG_HANDLER none = {};
  // A handler structure of zeros takes the callback away.
  VorxSetOption(VORX_OPTION_DIALOG_HANDLER, &none);
  std::unique_ptr<CUserDialogHandle> message(global_->CreateMessageDialog("robot", u"b", 1));
  // Wait() and OnIdle() may come in either order: a robot already waiting is woken, and one that
  // comes late finds the answer there.
  std::thread robot([&] { message->Wait(); });
  global_->OnIdle();
  robot.join();
  EXPECT_EQ(message->GetResult(), CUserDialogHandle::kConfirmed);
  VorxSetOption(VORX_OPTION_DIALOG_HANDLER, &none);
}

TEST_F(RobotManagers, AMessageDeletedUnshownIsWithdrawn) {
  delete global_->CreateMessageDialog("robot", u"gone", 1);
  global_->OnIdle();
  EXPECT_TRUE(messages_.empty());
  // Nothing was left to show, so the call went straight on to the idle callback.
  EXPECT_EQ(idles_, 1);
}

// Through the signal the caller's thread idles, and shows what the robots ask, until a robot is
// done.
TEST_F(RobotManagers, WaitingForTheSignalShowsTheRobotsRequests) {
  std::unique_ptr<CUserDialogHandle> message;
  // The robot signals only after its message is answered, so WaitForSignal() must show messages
  // while it waits, or both threads would stand still. The handle is read here only after the
  // join.
  std::thread robot([&] {
    message.reset(global_->CreateMessageDialog("robot", u"Disc stuck", 3));
    message->Wait();
    global_->Signal();
  });
  global_->WaitForSignal();
  robot.join();
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(message->GetResult(), CUserDialogHandle::kConfirmed);
}

TEST_F(RobotManagers, NamedMutexesAreSharedByNameAndMadeByEitherCall) {
  EXPECT_EQ(global_->UnlockNamedMutex("never locked"), 0);
  EXPECT_NE(global_->LockNamedMutex("port"), 0);
  // A second thread is needed because a lock belongs to the thread that took it.
  std::thread other([&] {
    EXPECT_NE(global_->LockNamedMutex("arm"), 0);
    EXPECT_EQ(global_->UnlockNamedMutex("port"), 0);  // not this thread's
    EXPECT_NE(global_->UnlockNamedMutex("arm"), 0);
  });
  other.join();
  // The other thread's failed unlock left the lock with this thread, so this one succeeds.
  EXPECT_NE(global_->UnlockNamedMutex("port"), 0);
}

TEST_F(RobotManagers, ARecorderManagerServesItsDriverAndForwardsToTheGlobalOne) {
  const std::unique_ptr<CAbstractRoboGuiManager> manager = MakeRecorderManager(nullptr);
  auto* driver = dynamic_cast<TestRobotDriver*>(manager->robot_driver());
  ASSERT_NE(driver, nullptr);
  // The node that the driver talks to is the manager itself.
  EXPECT_EQ(&driver->node, static_cast<IRoboCommNode*>(manager.get()));
  EXPECT_EQ(manager->display_name(), "Test Robot (COM3)");
  EXPECT_EQ(manager->section(), u"0,3,1,0:TestRobot");
  EXPECT_EQ(manager->GetSerialPort(), association_.transport());

  // Without a printer nothing is printed, and no job number is used up.
  EXPECT_EQ(manager->PrintLabel(), 2);
  EXPECT_EQ(manager->IsPrinterAvailable(), 0);
  // The call hands out the number it returns, so 1 shows that PrintLabel() above took none.
  EXPECT_EQ(global_->NextPrintJobNumber(), 1);

  manager->BeginBusy();
  EXPECT_NE(global_->IsBusy(), 0);
  manager->EndBusy();
  EXPECT_EQ(global_->IsBusy(), 0);
  manager->GetTemporaryStorage()->SetString(u"shared", u"yes");
  EXPECT_EQ(global_->GetTemporaryStorage()->GetString(u"shared", {}), u"yes");
  manager->AddLogMessage(u"jammed");
  EXPECT_TRUE(ToUtf8(global_->GetLog()).ends_with("\tjammed\n"));
  // Deleted before the idle, so the dialog is shown and closed in the one call below, as number 1.
  delete manager->ShowMoveDiscDialog(0, 1);
  global_->OnIdle();
  EXPECT_EQ(closed_, std::vector<int32_t>{1});

  // The global manager knows the recorder managers made with it and reaches them all.
  global_->SetActiveOnAll(0);
  EXPECT_EQ(manager->IsActive(), 0);
}

TEST_F(RobotManagers, LabelsPrintThroughTheCallersCallbackWithTheNextJobNumber) {
  // A lambda that becomes a C function pointer can capture nothing, so the counter is static. It
  // is set to 0 on each run, as the test may be repeated in one process.
  static int printed;
  printed = 0;
  APIPrinterInterface printer([](void*) -> int32_t { return ++printed == 1 ? 0 : 5; }, nullptr);
  const std::unique_ptr<CAbstractRoboGuiManager> manager = MakeRecorderManager(&printer);
  EXPECT_EQ(manager->IsPrinterAvailable(), 1);
  // PrintLabel() answers 1 for a printed label, 0 for a callback that failed and, as seen above, 2
  // without a printer.
  EXPECT_EQ(manager->PrintLabel(), 1);
  EXPECT_EQ(manager->PrintLabel(), 0);  // the callback failed
  // The label that failed used up its number too: 1 and 2 are gone, so 3 is next.
  EXPECT_EQ(global_->NextPrintJobNumber(), 3);
}

TEST_F(RobotManagers, MoveTrayAllMovesTheTraysOfNodesInStateOneOnly) {
  // The drives are declared before the managers that point to them, so they are destroyed after
  // them.
  TrayDriver first_drive;
  TrayDriver second_drive;
  const auto first = MakeRecorderManager(nullptr, &first_drive);
  const auto second = MakeRecorderManager(nullptr, &second_drive);
  // A new manager starts in state 2, which the call passes over, so neither tray moves.
  EXPECT_EQ(first->GetNodeState(), 2);
  first->MoveTrayAll(1);
  EXPECT_EQ(first_drive.ejects + second_drive.ejects, 0);

  // Now the second tray takes part and the first does not, though the call is made on the first
  // manager. An argument of 1 ejects, 0 loads.
  second->SetNodeState(CAbstractRoboGuiManager::kMovesWithAll);
  first->MoveTrayAll(1);
  first->MoveTrayAll(0);
  EXPECT_EQ(first_drive.ejects + first_drive.loads, 0);
  EXPECT_EQ(second_drive.ejects, 1);
  EXPECT_EQ(second_drive.loads, 1);
}

TEST_F(RobotManagers, WithoutAGlobalManagerTheForwardersAnswerNothing) {
  // The association is there, but the transport, drive, global manager, printer and driver list
  // are all null. Each forwarder must then answer null or 0 and not follow the missing pointer.
  CAbstractRoboGuiManager manager(association_, nullptr, nullptr, nullptr, nullptr, u"", nullptr);
  EXPECT_EQ(manager.robot_driver(), nullptr);
  EXPECT_EQ(manager.ShowMessage(u"x", 1), nullptr);
  EXPECT_EQ(manager.ShowMoveDiscDialog(1, 2), nullptr);
  EXPECT_EQ(manager.GetTemporaryStorage(), nullptr);
  EXPECT_EQ(manager.LockNamedMutex("x"), 0);
  EXPECT_EQ(manager.MoveTrayAll(1), 0);
  EXPECT_EQ(manager.QueryUserInterface(), 0);
}

// Keeps the idle operations that are registered with it, so that a test can see them come and go
// and run them itself.
class IdleRecorder : public CDummyProgress {
 public:
  void AddIdleOperation(COnIdleOp* operation) override { operations.push_back(operation); }
  void RemoveIdleOperation(COnIdleOp* operation) override { std::erase(operations, operation); }
  std::vector<COnIdleOp*> operations;
};

TEST_F(RobotManagers, TheGlobalManagerIdlesWithItsProgressUntilItGoes) {
  IdleRecorder progress;
  global_->SetProgress(&progress);
  ASSERT_EQ(progress.operations.size(), 1u);
  std::unique_ptr<CUserDialogHandle> message(global_->CreateMessageDialog("robot", u"m", 0));
  // Runs the operation as a progress would while it idles, which shows the waiting message.
  progress.operations[0]->OnIdle();
  EXPECT_EQ(messages_.size(), 1u);
  message.reset();
  // The global manager is a member and would outlive the local progress, so it is destroyed here,
  // while it can still take its operation off the list.
  global_.reset();
  EXPECT_TRUE(progress.operations.empty());
}

// What a burn of this library has: no robot driver list, so no recorder gets a manager.
TEST_F(RobotManagers, NoRecorderManagerIsMadeWithoutARobotLibrary) {
  CRecorderInfo recorder;
  // The recorder gets a clone, and the fixture keeps its own association.
  recorder.SetRoboAssociation(association_.Clone());
  EXPECT_EQ(CreateRecorderRoboGuiManager(global_.get(), recorder, u"", true), nullptr);
}

}  // namespace
}  // namespace vorx::test
