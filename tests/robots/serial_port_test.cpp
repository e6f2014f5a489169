// Serial ports shared through the registry, against the other end of pseudo-terminal pairs that
// socat makes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/serial_port.h"
#include "platform/unicode.h"
#include "robots/robo_association.h"
#include "robots/transports/serial_registry.h"
#include "tests/robots/test_robot.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using namespace std::chrono_literals;

// Sets a variable in the environment of this process, or removes it for an empty value, which
// _putenv_s does by itself. The tests use it to map COM port numbers to pseudo-terminals that
// socat links in pairs, so that what is written at one end can be read at the other. The ports
// under test come from the shared registry, while the far end is opened directly and plays the
// robot.
void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
#endif
}

constexpr int kLinePort = 1;   // COM1: the engine's end of the first pair
constexpr int kPeerPort = 2;   // the other end of it
constexpr int kQuietPort = 5;  // a pair whose other end nobody reads

// Two pairs of pseudo-terminals, as COM ports of the engine.
class PseudoTerminals : public testing::Test {
 protected:
  static void SetUpTestSuite() {
#if defined(_WIN32)
    // The skip returns from here with the folder still unset, and SetUp() then skips each test by
    // that sign.
    GTEST_SKIP() << "Wine's COM ports are links that the test cannot make here";
#endif
    folder_.emplace();
    const std::string base = ToUtf8(folder_->Path());
    for (const char* pair : {"a", "b"}) {
      const std::string ends = base + "/" + pair;
      // raw and echo=0 let the bytes pass unchanged and keep them from coming back to the writer.
      // setsid takes socat out of the shell's session so that it lives on, and its process number
      // is written to a file for the tear-down.
      MustRun("setsid socat pty,raw,echo=0,link=" + Quote(ends + "0") +
              " pty,raw,echo=0,link=" + Quote(ends + "1") +
              " </dev/null >/dev/null 2>&1 & echo $! > " + Quote(ends + ".pid"));
      // socat makes its links some time after it starts. The second one is waited for, up to 500
      // times 10 ms, which is 5 seconds for each pair.
      for (int i = 0; i < 500 && !std::filesystem::exists(ends + "1"); ++i) {
        std::this_thread::sleep_for(10ms);
      }
    }
    // The map reads like "1=/tmp/x/a0;2=/tmp/x/a1;5=/tmp/x/b0".
    const std::string map = std::to_string(kLinePort) + "=" + base + "/a0;" +
                            std::to_string(kPeerPort) + "=" + base + "/a1;" +
                            std::to_string(kQuietPort) + "=" + base + "/b0";
    SetVariable(platform::kSerialDevicesVariable, map);
  }

  static void TearDownTestSuite() {
    if (!folder_) return;
    const std::string base = ToUtf8(folder_->Path());
    // Must come before the folder is removed, since the process numbers are kept in it.
    Shell("kill $(cat " + Quote(base + "/a.pid") + ") $(cat " + Quote(base + "/b.pid") + ")");
    SetVariable(platform::kSerialDevicesVariable, "");
    folder_.reset();
  }

  void SetUp() override {
    if (!folder_) GTEST_SKIP();
  }

  // Static because the set-up of the suite is, and optional so that an empty one can say that
  // there are no terminals.
  static inline std::optional<TempFolder> folder_;
};

TEST_F(PseudoTerminals, APortAbove99OpensCom1AndStaysNumberedSo) {
  // The number 150 is replaced by 1, and GetPortNumber() then reports 1 and not the number asked
  // for.
  const std::unique_ptr<CSerial> port = GetSharedSerial(TransportType::Serial, 150, nullptr);
  ASSERT_EQ(port->Open(), 1);
  EXPECT_EQ(port->GetPortNumber(), kLinePort);
  std::unique_ptr<platform::SerialPort> peer = platform::SerialPort::Open(kPeerPort);
  ASSERT_NE(peer, nullptr);
  ASSERT_EQ(peer->Configure({}), true);
  EXPECT_EQ(port->Write("ping", 4, 1000), 4);
  char received[4] = {};
  uint32_t got = 0;
  // The four bytes may arrive in several parts, so they are gathered until all are there or 100
  // waits of 20 ms have passed.
  for (int i = 0; i < 100 && got < 4; ++i) {
    peer->WaitReadable(20ms);
    got += peer->Read(received + got, 4 - got);
  }
  EXPECT_EQ(std::string(received, got), "ping");
  EXPECT_EQ(port->Close(), 1);
}

TEST_F(PseudoTerminals, AReadWithoutTimeAndWithoutBytesAnswersAtOnce) {
  const std::unique_ptr<CSerial> port = GetSharedSerial(TransportType::Serial, kQuietPort, nullptr);
  ASSERT_EQ(port->Open(), 1);
  char byte = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port->Read(&byte, 1, 0), 0);
  // With a time given, the read waits it out in full before it answers 0; the clock check below
  // needs these 50 ms.
  EXPECT_EQ(port->Read(&byte, 1, 50), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  port->Purge();
  EXPECT_EQ(port->Close(), 1);
}

TEST_F(PseudoTerminals, APortThatIsNotThereDoesNotOpen) {
  const std::unique_ptr<CSerial> port = GetSharedSerial(TransportType::Serial, 77, nullptr);
  // Without the map a port number leads to the system's own device, counted from 0, so 77 becomes
  // ttyS76.
  SetVariable(platform::kSerialDevicesVariable, "");
  EXPECT_EQ(port->Open(), 0);  // /dev/ttyS76
  // The map was emptied above and is needed again by the tests that follow.
  SetUpTestSuite();
}

// The robot's driver runs a thread of its own on its node, which talks to the robot over the
// shared port while the association of a second recorder on the same port waits for it.
class PingingRobot : public TestRobotDriver {
 public:
  // The thread may run before this constructor ends. Both flags are set up by then, as members are
  // initialised before the body, and Talk() does not touch the thread pointer that is still being
  // stored.
  explicit PingingRobot(IRoboCommNode& node) : TestRobotDriver(node) {
    thread.reset(node.CreateRoboThread(
        [](void* self) -> uint32_t { return static_cast<PingingRobot*>(self)->Talk(); }, this));
  }

  // Runs on the robot's thread. Its result becomes the thread's exit code: 0 when PONG came back,
  // 1 when the port did not open, 2 when the talk failed.
  uint32_t Talk() {
    CSerial* port = node.GetSerialPort();
    if (!port->Open()) return 1;
    // Set only once the port is held, so the test's thread cannot get to the port first.
    opened = true;
    node.SleepMs(100);  // the second recorder's association tries the port now
    char answer[4] = {};
    const bool talked = port->Write("PING", 4, 1000) == 4 && port->Read(answer, 4, 5000) == 4 &&
                        std::string(answer, 4) == "PONG";
    // Set before Close(), because the waiting recorder may go on the moment the port is free and
    // then checks this flag.
    closing = true;
    port->Close();
    return talked ? 0 : 2;
  }

  std::unique_ptr<IRoboThread> thread;
  std::atomic<bool> opened = false;
  std::atomic<bool> closing = false;
};

class PingingRobotList : public TestRobotList {
 public:
  std::unique_ptr<CVorxRoboDriver> MakeDriver(const std::u16string&, IRoboCommNode& node,
                                              const std::u16string&) override {
    return std::make_unique<PingingRobot>(node);
  }
};

TEST_F(PseudoTerminals, ARobotThreadTalksOverThePortWhileASecondRecorderWaits) {
  std::unique_ptr<platform::SerialPort> robot = platform::SerialPort::Open(kPeerPort);
  ASSERT_NE(robot, nullptr);
  ASSERT_TRUE(robot->Configure({}));
  std::thread robot_side([&] {
    std::string heard;
    char buffer[4];
    // Listens for up to 250 times 20 ms, the same 5 seconds that the driver waits for its answer.
    // It replies only to the exact word.
    for (int i = 0; i < 250 && heard.size() < 4; ++i) {
      robot->WaitReadable(20ms);
      heard.append(buffer, robot->Read(buffer, sizeof buffer));
    }
    if (heard == "PING") robot->Write("PONG", 4);
  });

  const std::unique_ptr<CAbstractGlobalRoboGuiManager> global =
      CreateAPIGlobalRoboGuiManager(nullptr);
  // Both associations name the same port but different recorders, 1,0 and 1,1, and so hold two
  // shares of one transport.
  const CRoboAssociation first(TransportType::Serial, kLinePort, u"Pinger", nullptr, 1, 0, nullptr);
  const CRoboAssociation second(TransportType::Serial, kLinePort, u"Pinger", nullptr, 1, 1,
                                nullptr);
  EXPECT_EQ(CountShares(kLinePort), 2);
  PingingRobotList list;
  // Declared after the association, the global manager and the list it points to, so it is
  // destroyed before them.
  const CAbstractRoboGuiManager manager(first, first.transport(), nullptr, global.get(), nullptr,
                                        u"", &list);
  // A cast to a reference throws if the list made another kind of driver.
  auto& pinger = dynamic_cast<PingingRobot&>(*manager.robot_driver());
  ASSERT_NE(pinger.thread, nullptr);
  while (!pinger.opened && !pinger.thread->IsFinished(nullptr)) std::this_thread::yield();

  ASSERT_EQ(second.transport()->Open(), 1);  // waits for the robot's Close()
  // True only if Open() above really waited until the robot was done with the port.
  EXPECT_TRUE(pinger.closing);
  second.transport()->Close();
  robot_side.join();
  // Starts as "still active", so the 0 checked below can only have come from the finished thread.
  uint32_t code = IRoboThread::kStillActive;
  while (!pinger.thread->IsFinished(&code)) std::this_thread::yield();
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace vorx::test
