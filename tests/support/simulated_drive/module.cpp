// The module that the platform layer loads in place of the system's transport.
#include <cstdio>
#include <utility>

#include "platform/process.h"

#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

constexpr size_t kMaxTransferSize = 1024 * 1024;

class SimulatedTransport final : public platform::ScsiTransport {
 public:
  // A program that left the disc in an open tray ended before this one began: a person has pushed
  // the tray back in since.
  explicit SimulatedTransport(const platform::SimulatedDriveSpec& spec) : store_(spec) {
    store_.Update([](DriveState& drive) {
      const uint32_t process = platform::CurrentProcessId();
      if (std::exchange(drive.process, process) == process) return;
      if (drive.tray_open && drive.disc.present()) CloseTray(drive);
    });
  }

  bool IsPlugged() {
    bool plugged = false;
    store_.Update([&](DriveState& drive) { plugged = drive.plugged && !drive.gone; });
    return plugged;
  }

  platform::ScsiResult Execute(const platform::ScsiCommand& command) override {
    platform::ScsiResult result;
    if (command.in.size() + command.out.size() > kMaxTransferSize) return result;
    try {
      store_.Update(
          [&](DriveState& drive) { result = test::Execute(drive, store_.files(), command); });
    } catch (const std::exception&) {
      result = {.status = platform::ScsiStatus::NoDevice};
    }
    return result;
  }

  size_t MaxTransferSize() const override { return kMaxTransferSize; }

  // No system mounts or polls this drive.
  bool ClaimMedium(bool) override { return true; }
  bool SuspendPolling(bool) override { return true; }

 private:
  Store store_;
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
