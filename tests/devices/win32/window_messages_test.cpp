// The hidden windows, spoken to as Windows does.
#include <windows.h>
// This needs windows.h first.
#include <dbt.h>

#include "tests/devices/device_fixture.h"
#include "tests/endtoend/burn/burn_fixture.h"

namespace vorx::test {
namespace {

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// A snapshot: a walk from window to window ends early when another process closes one.
std::vector<HWND> AllWindows() {
  std::vector<HWND> windows;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The top-level windows of this process whose class begins so.
std::vector<HWND> OurWindows(std::string_view class_prefix) {
  std::vector<HWND> windows;
  for (HWND window : AllWindows()) {
    DWORD process = 0;
    char name[100] = {};
    GetWindowThreadProcessId(window, &process);
    GetClassNameA(window, name, sizeof name);
    if (process == GetCurrentProcessId() && std::string_view(name).starts_with(class_prefix)) {
      windows.push_back(window);
    }
  }
  return windows;
}

// The engine goes on without a window that is slow to appear, as on a busy machine.
std::vector<HWND> AwaitOurWindows(std::string_view class_prefix) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (OurWindows(class_prefix).empty() && std::chrono::steady_clock::now() < deadline)
    SwitchToThread();
  return OurWindows(class_prefix);
}

bool AnyWindowAnswers(UINT message, WPARAM event, LRESULT answer) {
  return std::ranges::any_of(OurWindows(""), [&](HWND window) {
    return SendMessageW(window, message, event, 0) == answer;
  });
}
bool SleepIsRefused() {
  return AnyWindowAnswers(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, BROADCAST_QUERY_DENY);
}
bool ShutdownIsRefused() { return AnyWindowAnswers(WM_QUERYENDSESSION, 0, FALSE); }

TEST_F(BurnTest, SleepAndShutdownAreRefusedDuringABurnOnly) {
  SimulatedDrive drive("dvd+r");
  int asked = 0;
  on_percent_ = [&](uint32_t) {
    if (drive.CommandCount(Opcode::Write10) > 0 && asked++ == 0) {
      AwaitOurWindows("APMWINDOW_");
      EXPECT_TRUE(SleepIsRefused());
      EXPECT_TRUE(ShutdownIsRefused());
    }
    return false;
  };
  EXPECT_FALSE(SleepIsRefused());
  EXPECT_EQ(Burn(OpenDrive('E'), VORX_MEDIA_DVD_P), VORX_BURN_OK) << Errors();
  EXPECT_GT(asked, 0);
  EXPECT_FALSE(SleepIsRefused());
  EXPECT_FALSE(ShutdownIsRefused());
}

TEST_F(LibraryTest, SleepIsRefusedUntilTheLastDriveIsReleased) {
  SimulatedDrive first, second;
  const auto lock = [](char letter, int32_t on) {
    EXPECT_EQ(VorxSetDeviceOption(OpenDrive(letter), VORX_DEVICE_OPTION_KEEP_ALIVE_LOCK, &on),
              VORX_DEVICE_OK);
  };
  lock('E', 1);
  lock('F', 1);
  lock('E', 0);
  AwaitOurWindows("APMWINDOW_");
  EXPECT_TRUE(SleepIsRefused());
  lock('F', 0);
  EXPECT_TRUE(OurWindows("APMWINDOW_").empty());
}

TEST_F(DeviceTest, AVolumeBroadcastReachesTheCallback) {
  Watcher watcher;
  ASSERT_EQ(Watch(VORX_WATCH_DISC, watcher), VORX_NOTIFY_OK);
  const std::vector<HWND> receivers = AwaitOurWindows("PNPNOTIFICATIONRECEIVER_");
  ASSERT_EQ(receivers.size(), 1u);
  const auto send = [&](WPARAM event, const void* record) {
    return SendMessageW(receivers[0], WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
  };
  const DEV_BROADCAST_VOLUME volume = {sizeof volume, DBT_DEVTYP_VOLUME, 0, 1 << ('E' - 'A'),
                                       DBTF_MEDIA};

  EXPECT_EQ(send(DBT_DEVNODES_CHANGED, nullptr), TRUE);
  send(DBT_DEVICEREMOVECOMPLETE, &volume);
  send(DBT_DEVICEARRIVAL, &volume);
  EXPECT_EQ(watcher.Take(), "E disc out");
  EXPECT_EQ(watcher.Take(), "E disc in");
  Unwatch(VORX_WATCH_DISC, watcher);
}

}  // namespace
}  // namespace vorx::test
