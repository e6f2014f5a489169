// Sends command blocks to one SCSI device.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorx::platform {

// At most one of `in` and `out` is not empty, and neither is longer than MaxTransferSize().
struct ScsiCommand {
  std::span<const uint8_t> cdb;  // 6 to 16 bytes
  std::span<uint8_t> in;         // filled by the device
  std::span<const uint8_t> out;  // sent to the device
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

enum class ScsiStatus {
  Good,
  CheckCondition,  // the sense data say why
  Busy,
  TimedOut,
  NoDevice,  // it was unplugged
  Failed,    // the system or the bus did not carry the command
};

struct ScsiResult {
  ScsiStatus status = ScsiStatus::Failed;
  size_t transferred = 0;  // never more than the command's buffer
  std::array<uint8_t, 32> sense{};

  bool ok() const { return status == ScsiStatus::Good; }
};

// One thread at a time. Closing the transport ends whatever was switched on through it.
class ScsiTransport {
 public:
  virtual ~ScsiTransport() = default;

  virtual ScsiResult Execute(const ScsiCommand& command) = 0;
  virtual size_t MaxTransferSize() const = 0;

  // Keeps the system's file systems off the medium and makes them forget what they read from it.
  // False when the medium is in use.
  virtual bool ClaimMedium(bool claim) = 0;

  // Stops the system from polling the drive for medium changes, which disturbs a recording.
  virtual bool SuspendPolling(bool suspend) = 0;
};

}  // namespace vorx::platform
