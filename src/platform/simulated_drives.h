// The seam for simulated drives.
//
//   VORX_SIMULATED_DRIVES="E,dvd+r,FILE;F,cd-rw,FILE2"
//
// makes CdRom0 (E:) and CdRom1 (F:) the machine's only drives. They live in the module
// vorxsimdrive, which belongs to the tests, is never installed, and is loaded from the library's
// own folder only; without it there are no drives. The variable is read anew by every listing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsi.h"

namespace vorx::platform {

inline constexpr char kSimulatedDrivesVariable[] = "VORX_SIMULATED_DRIVES";

struct SimulatedDriveSpec {
  int number = 0;
  char letter = 0;
  std::string medium;   // what the drive holds when it is first used
  std::u16string file;  // the disc's sectors; the rest of the state lies beside it
};

// The well-formed entries of the variable; empty when it is not set.
std::vector<SimulatedDriveSpec> SimulatedDriveSpecs();

// The module's entry point "VorxOpenSimulatedDrive". The caller owns the transport; null means
// that the drive is unplugged.
using OpenSimulatedDriveFunction = ScsiTransport*(const SimulatedDriveSpec* spec);

// Null when the drive is unplugged or the module is missing.
std::unique_ptr<ScsiTransport> OpenSimulatedDrive(const SimulatedDriveSpec& spec);

// What the system broadcasts about a real drive.
struct DriveEvent {
  enum class Kind { DriveArrived, DriveRemoved, MediumArrived, MediumRemoved };

  Kind kind;
  int number;
  char letter;
};

// Hears of the changes that this process makes to simulated drives. The listener runs on the
// thread that made the change, possibly in the middle of a drive command, so it should only queue
// the event. It is not running, and never runs again, once the destructor returns.
class SimulatedDriveListener {
 public:
  explicit SimulatedDriveListener(std::function<void(const DriveEvent&)> listener);
  ~SimulatedDriveListener();
  SimulatedDriveListener(const SimulatedDriveListener&) = delete;
  SimulatedDriveListener& operator=(const SimulatedDriveListener&) = delete;

 private:
  std::function<void(const DriveEvent&)> listener_;
};

// For the simulated drives: tells every listener, after the change has been made.
void PostSimulatedDriveEvent(const DriveEvent& event);

}  // namespace vorx::platform
