// The storages, threads and mutexes that a node gives its robot driver.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "robots/comm_node.h"
#include "robots/configuration_storage.h"
#include "robots/gui_managers.h"
#include "robots/robo_association.h"
#include "robots/robot_threads.h"
#include "tests/core/scripted_driver.h"

namespace vorx::test {
namespace {

// A node without a job's global manager: only its own operations do anything.
class LoneNode : public CAbstractRoboGuiManager {
 public:
  explicit LoneNode(CDRDriver* drive = nullptr)
      : CAbstractRoboGuiManager(association_, nullptr, drive, nullptr, nullptr, u"", nullptr) {}

 private:
  // Static because the base class is constructed before any ordinary member of this class would
  // be, and it is given this object.
  inline static const CRoboAssociation association_{
      TransportType::Serial, 1, u"", nullptr, 0, 0, nullptr};
};

// Keeps each reported key in order, so a test sees both the number of calls and their keys.
struct CountingWatcher : IConfigurationWatcher {
  void OnConfigurationChanged(const std::u16string& key) override { keys.push_back(key); }
  std::vector<std::u16string> keys;
};

// A missing string ignores its fallback, whereas a number uses it when the key is missing or its
// text does not start with a number. Leading spaces and trailing words do no harm: "  -17 volts"
// reads as -17.
TEST(TemporaryStorage, AMissingKeyReadsEmptyAndIsEnteredThenNumbersKeepTheirFallback) {
  CTempConfigurationStorage storage;
  EXPECT_EQ(storage.GetString(u"never", u"fallback"), u"");
  EXPECT_TRUE(storage.Contains(u"never"));
  EXPECT_EQ(storage.GetInt(u"other", 42), 42);
  storage.SetString(u"text", u"abc");
  EXPECT_EQ(storage.GetFlag(u"text", -3), -3);
  storage.SetString(u"number", u"  -17 volts");
  EXPECT_EQ(storage.GetInt(u"number", 0), -17);
}

TEST(TemporaryStorage, WritesNotifyEveryWatcherEntryOnceAndRemovingTakesOneEntry) {
  CTempConfigurationStorage storage;
  CountingWatcher twice;
  CountingWatcher once;
  // Added twice on purpose, with a null between: each entry gets its own call, and the null one
  // must not stop the others.
  storage.AddWatcher(&twice);
  storage.AddWatcher(nullptr);
  storage.AddWatcher(&once);
  storage.AddWatcher(&twice);

  storage.SetInt(u"count", 7);
  // Numbers are stored as text.
  EXPECT_EQ(storage.GetString(u"count", {}), u"7");
  EXPECT_EQ(twice.keys, (std::vector<std::u16string>{u"count", u"count"}));
  EXPECT_EQ(once.keys, (std::vector<std::u16string>{u"count"}));

  storage.RemoveWatcher(&twice);
  storage.RemoveWatcher(&twice);
  storage.RemoveWatcher(&twice);  // no entry left: nothing
  storage.SetFlag(u"flag", 1);
  // Still the two calls from SetInt, because both entries were gone before SetFlag.
  EXPECT_EQ(twice.keys.size(), 2u);
  EXPECT_EQ(once.keys.back(), u"flag");
}

// Robots of several recorders share it from their own threads.
TEST(TemporaryStorage, ThreadsReadAndWriteItAtOnce) {
  CTempConfigurationStorage storage;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; storage can be a reference
    // because every thread is joined before it goes.
    threads.emplace_back([&storage, t] {
      for (int i = 0; i < 200; ++i) {
        // Even this read can change the storage, since a missing key is entered. All threads use
        // the same seven keys, a to g.
        storage.GetString(u"key" + std::u16string(1, char16_t(u'a' + (i % 7))), {});
        storage.SetInt(u"thread" + std::u16string(1, char16_t(u'0' + t)), i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The last value that the thread wrote to a key of its own.
  EXPECT_EQ(storage.GetInt(u"thread3", -1), 199);
}

TEST(RoboThread, ReportsStillActiveUntilTheRoutineReturnsThenItsCode) {
  // Static, so that the routine can reach it without a capture; only a lambda without captures
  // converts to a plain function pointer. It is reset below because it keeps its value when the
  // test runs again.
  static std::atomic<bool> release;
  release = false;
  LoneNode node;
  std::unique_ptr<IRoboThread> thread(node.CreateRoboThread(
      [](void*) -> uint32_t {
        while (!release) std::this_thread::yield();
        return 5;
      },
      nullptr));
  ASSERT_NE(thread, nullptr);
  uint32_t code = 0;
  // The routine cannot end before `release` is set, so this answer does not depend on timing.
  EXPECT_EQ(thread->IsFinished(&code), 0);
  EXPECT_EQ(code, IRoboThread::kStillActive);
  release = true;
  while (!thread->IsFinished(&code)) std::this_thread::yield();
  EXPECT_EQ(code, 5u);
  // The code is optional.
  EXPECT_EQ(thread->IsFinished(nullptr), 1);
}

// The thread keeps what it needs: deleting its handle while it runs neither waits nor breaks it.
TEST(RoboThread, DeletingALiveThreadLeavesItRunning) {
  static std::atomic<int> stage;
  stage = 0;
  LoneNode node;
  // The routine waits for stage 1, so the handle is surely deleted while it runs. Stage 2 can then
  // come only from a thread that outlived its handle.
  delete node.CreateRoboThread(
      [](void*) -> uint32_t {
        while (stage == 0) std::this_thread::yield();
        stage = 2;
        return 0;
      },
      nullptr);
  stage = 1;
  while (stage != 2) std::this_thread::yield();
}

TEST(RoboMutex, IsRecursiveForItsHolderAndTimesOutForOthers) {
  LoneNode node;
  std::unique_ptr<IRoboMutex> mutex(node.CreateRoboMutex());
  ASSERT_NE(mutex, nullptr);
  EXPECT_NE(mutex->Lock(IRoboMutex::kInfinite), 0);
  // The holder gets the lock again without waiting, and must release it as often as it took it.
  EXPECT_NE(mutex->Lock(0), 0);
  // Tried from another thread, because the holder itself would succeed.
  std::thread([&] { EXPECT_EQ(mutex->Lock(10), 0); }).join();
  EXPECT_NE(mutex->Unlock(), 0);
  EXPECT_NE(mutex->Unlock(), 0);
  std::thread([&] {
    // Succeeds without waiting only if both unlocks above took effect. The thread that locked it
    // also unlocks it.
    EXPECT_NE(mutex->Lock(0), 0);
    mutex->Unlock();
  }).join();
}

TEST(CommNode, MovesTheTrayOfItsDriveOnly) {
  LoneNode without_drive;
  // Without a drive both directions must simply do nothing.
  without_drive.MoveTray(1);
  without_drive.MoveTray(0);
  EXPECT_EQ(without_drive.GetSerialPort(), nullptr);

  TrayDriver drive;
  LoneNode node(&drive);
  node.MoveTray(1);
  // Any value but 0 opens the tray, so 1 and 7 make two ejects and 0 makes the one load.
  node.MoveTray(7);
  node.MoveTray(0);
  EXPECT_EQ(drive.ejects, 2);
  EXPECT_EQ(drive.loads, 1);
  // The status is an empty string and not a null pointer.
  EXPECT_STREQ(reinterpret_cast<const char*>(node.GetStatusText(u"any")), "");
}

}  // namespace
}  // namespace vorx::test
