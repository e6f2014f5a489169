// The module that the platform layer loads in place of the system's transport.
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
      const std::lock_guard guard(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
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
        run_length_ = 0;
        store_.Update(execute);
        return result;
      }
      const bool running = store_.holding();
      store_.UpdateAndHold(execute);
      if (!result.ok() || ++run_length_ == kLongestRun) {
        run_length_ = 0;
        store_.Release();
      } else {
        last_command_ = std::chrono::steady_clock::now();
        if (!running && idle_) changed_.notify_one();
      }
    } catch (const std::exception&) {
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
  void EndRunsAtPauses() {
    std::unique_lock guard(mutex_);
    while (!ending_) {
      if (!store_.holding()) {
        idle_ = true;
        changed_.wait(guard);
        idle_ = false;
        continue;
      }
      if (const auto due = last_command_ + kPause; std::chrono::steady_clock::now() < due) {
        changed_.wait_until(guard, due);
        continue;
      }
      run_length_ = 0;
      try {
        store_.Release();
      } catch (const std::exception&) {
        // The next command reads the state from the file again.
      }
    }
  }

  Store store_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t run_length_ = 0;
  std::chrono::steady_clock::time_point last_command_;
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
