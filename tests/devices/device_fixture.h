#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "core/devices/device_handle.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {

// Only a failing test waits that long.
inline constexpr std::chrono::seconds kPatience{60};

// Carries what another thread saw over to the test.
template <typename Item>
class Mailbox {
 public:
  void Put(Item item) {
    const std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    filled_.notify_one();
  }

  // Waits for the next; an empty item when none comes.
  Item Take() {
    std::unique_lock lock(mutex_);
    if (!filled_.wait_for(lock, kPatience, [&] { return !items_.empty(); })) return {};
    const Item item = items_.front();
    items_.pop_front();
    return item;
  }

  bool IsEmpty() {
    const std::lock_guard lock(mutex_);
    return items_.empty();
  }

 private:
  std::mutex mutex_;
  std::condition_variable filled_;
  std::deque<Item> items_;
};

// A drive callback that notes its calls as "E added", after running `then`.
struct Watcher : Mailbox<std::string> {
  static void Callback(int32_t, int32_t target, int32_t event, void* user_data) {
    constexpr const char* kEvents[] = {"busy", "free", "disc out", "disc in", "removed", "added"};
    Watcher& self = *static_cast<Watcher*>(user_data);
    self.Put(static_cast<char>('E' + target) + std::string(" ") + kEvents[event] + self.then());
  }

  std::function<std::string()> then = [] { return ""; };
};

// The library, started with the drive E: attached and listed.
class DeviceTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    device_ = OpenDrive('E');
    ASSERT_NE(device_, nullptr);
    record_ = *Returned<VORX_DEVICE_INFO>(VorxGetDeviceInfo(device_, 0));
  }

  CDRDriver& Driver() { return *FromHandle(device_)->GetDriver(); }

  int32_t SetOption(int32_t option, int32_t value) {
    return VorxSetDeviceOption(device_, option, &value);
  }
  std::optional<int32_t> GetOption(int32_t option) {
    const Returned<int32_t> value(VorxGetDeviceOption(device_, option));
    return value ? std::optional(*value) : std::nullopt;
  }

  int32_t Watch(int32_t what, Watcher& watcher) {
    return VorxRegisterDriveStatusCallback(what, &record_, Watcher::Callback, &watcher);
  }
  int32_t Unwatch(int32_t what, Watcher& watcher) {
    return VorxUnregisterDriveStatusCallback(what, &record_, Watcher::Callback, &watcher);
  }

  // One session of one track, written past the engine.
  void Record(const std::string& data, bool close_disc = true) {
    const auto blocks = static_cast<uint32_t>(data.size() / 2048);
    int32_t start = 0;
    ASSERT_EQ(Driver().WaitUnitReady(1000), DriveError::Ok);
    ASSERT_EQ(Driver().BeginSession(
                  {{{.pause_blocks = 150, .blocks = blocks}}, false, false, close_disc}),
              DriveError::Ok);
    ASSERT_EQ(Driver().BeginTrack(0, start), DriveError::Ok);
    ASSERT_EQ(Driver().WriteSectors(data.data(), start, blocks), DriveError::Ok);
    ASSERT_EQ(Driver().EndTrack(), DriveError::Ok);
    ASSERT_EQ(Driver().EndSession(), DriveError::Ok);
  }

  SimulatedDrive drive_{"cd-rw:30000"};
  VORX_DEVICE_HANDLE device_ = nullptr;
  VORX_DEVICE_INFO record_ = {};
};

}  // namespace vorx::test
