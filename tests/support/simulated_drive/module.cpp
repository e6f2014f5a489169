// The module that the platform layer loads in place of the system's transport.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "formats/mmc/cdb.h"
#include "platform/process.h"

#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

constexpr size_t kMaxTransferSize = 1024 * 1024;

// A burn sends its writes one right behind the other. For such a run the drive keeps the lock and
// its state between the commands, and stores the state once the run ends: at the run's longest, at
// a write that is not carried out, at any other command, or when the host has sent nothing for a
// pause. Other programs wait for the drive no longer than that. A host that dies inside a run
// leaves the state of the run's start, and the run's blocks in the disc's file behind what that
// state has recorded, as a drive does that loses the commands in its buffer.
constexpr uint32_t kLongestRun = 32;  // commands
constexpr auto kPause = std::chrono::milliseconds(2);

bool IsWrite(const platform::ScsiCommand& command) {
  const Opcode opcode = mmc::OpcodeOf(command.cdb);
  return opcode == Opcode::Write10 || opcode == Opcode::Write12;
}

class SimulatedTransport final : public platform::ScsiTransport {
 public:
  // A program that left the disc in an open tray ended before this one began: a person has pushed
  // the tray back in since.
  explicit SimulatedTransport(const platform::SimulatedDriveSpec& spec) : store_(spec) {
    const std::lock_guard guard(mutex_);
    store_.Update([](DriveState& drive) {
      const uint32_t process = platform::CurrentProcessId();
      if (std::exchange(drive.process, process) == process) return;
      if (drive.tray_open && drive.disc.present()) CloseTray(drive);
    });
    watcher_ = std::thread([this] { EndRunsAtPauses(); });
  }
  ~SimulatedTransport() override {
    {
      const std::lock_guard guard(watch_mutex_);
      ending_ = true;
    }
    watch_changed_.notify_all();
    watcher_.join();
  }

  bool IsPlugged() {
    const std::lock_guard guard(mutex_);
    bool plugged = false;
    store_.Update([&](DriveState& drive) { plugged = drive.plugged && !drive.gone; });
    return plugged;
  }

  platform::ScsiResult Execute(const platform::ScsiCommand& command) override {
    platform::ScsiResult result;
    if (command.in.size() + command.out.size() > kMaxTransferSize) return result;
    const std::lock_guard guard(mutex_);
    const auto execute = [&](DriveState& drive) {
      result = test::Execute(drive, store_.files(), command);
    };
    try {
      if (!IsWrite(command)) {
        running_ = false;
        run_length_ = 0;
        store_.Update(execute);  // with the run's changes
        return result;
      }
      store_.UpdateAndHold(execute);
      if (!result.ok() || ++run_length_ == kLongestRun) {
        EndRun();
      } else {
        last_command_.store(Now(), std::memory_order_relaxed);
        if (!running_.exchange(true)) WakeWatcher();
      }
    } catch (const std::exception&) {
      running_ = false;
      run_length_ = 0;
      result = {.status = platform::ScsiStatus::NoDevice};
    }
    return result;
  }

  size_t MaxTransferSize() const override { return kMaxTransferSize; }

  // No system mounts or polls this drive.
  bool ClaimMedium(bool) override { return true; }
  bool SuspendPolling(bool) override { return true; }

 private:
  using Clock = std::chrono::steady_clock;

  static int64_t Now() { return Clock::now().time_since_epoch().count(); }

  // With the drive's mutex.
  void EndRun() {
    run_length_ = 0;
    running_ = false;
    store_.Release();
  }

  void WakeWatcher() {
    const std::lock_guard guard(watch_mutex_);
    if (idle_) watch_changed_.notify_one();
  }

  // The watcher takes the drive only for a pause, so that it keeps out of the way of a run.
  void EndRunsAtPauses() {
    std::unique_lock watching(watch_mutex_);
    while (!ending_) {
      if (!running_) {
        idle_ = true;
        watch_changed_.wait(watching);
        idle_ = false;
        continue;
      }
      const Clock::time_point due{Clock::duration(last_command_.load(std::memory_order_relaxed))};
      if (Clock::now() < due + kPause) {
        watch_changed_.wait_until(watching, due + kPause);
        continue;
      }
      watching.unlock();  // the drive's mutex comes first
      {
        const std::lock_guard guard(mutex_);
        const Clock::time_point last{Clock::duration(last_command_.load())};
        try {
          if (running_ && Clock::now() >= last + kPause) EndRun();
        } catch (const std::exception&) {
          // The next command reads the state from the file again.
        }
      }
      watching.lock();
    }
  }

  Store store_;
  std::mutex mutex_;  // of the drive: one command at a time
  uint32_t run_length_ = 0;
  // The run goes on, and when its latest command came. A run's commands change them without the
  // watcher's mutex, so that no command waits for the watcher.
  std::atomic<bool> running_ = false;
  std::atomic<int64_t> last_command_ = 0;
  std::mutex watch_mutex_;
  std::condition_variable watch_changed_;
  bool idle_ = false;  // the watcher waits for a run, with no pause due
  bool ending_ = false;
  std::thread watcher_;
};

}  // namespace

extern "C" platform::ScsiTransport* VorxOpenSimulatedDrive(
    const platform::SimulatedDriveSpec* spec) {
  try {
    auto transport = std::make_unique<SimulatedTransport>(*spec);
    return transport->IsPlugged() ? transport.release() : nullptr;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "simulated drive %c: %s\n", spec->letter, error.what());
    return nullptr;
  }
}

}  // namespace vorx::test
