// Carries command blocks to a drive, and deals with the answers that only mean "ask again".
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/mmc/cdb.h"
#include "formats/mmc/codes.h"
#include "modules/mmc/protocol/sense.h"
#include "support/scsi/device_handle.h"
#include "support/threads/clock.h"

namespace vorx::mmc {

using Bytes = std::vector<uint8_t>;

// What every operation inside the module throws; the driver answers its error.
struct Failure {
  DriveError error;
  std::string detail = {};  // the command and the sense data, for the error log
};

inline void Require(bool condition, DriveError otherwise) {
  if (!condition) throw Failure{otherwise};
}

// For a step that a drive may refuse without harm. False when it failed.
bool Attempt(const std::function<void()>& step);

// How a command deals with a drive that is not ready for it.
enum class Manner {
  Probe,   // takes the first answer about the present medium
  Query,   // waits out a long write, but not a drive that spins up, erases or formats
  Wait,    // waits out those too
  Record,  // likewise, but fails when the medium was changed: it was meant for the old one
};

// Any thread may use a device.
class Device {
 public:
  // `idle` is called during every wait.
  Device(std::shared_ptr<DeviceHandle> handle, std::function<void()> idle);

  DeviceHandle& handle() { return *handle_; }
  void SetTimeout(Milliseconds timeout) { timeout_ = timeout; }

  // The answer, no longer than what the drive really sent.
  Bytes Ask(const Cdb& cdb, size_t size, Manner manner = Manner::Query);
  // Fails unless the drive fills the whole buffer.
  void Receive(const Cdb& cdb, std::span<uint8_t> data);
  void Send(const Cdb& cdb, Manner manner, std::span<const uint8_t> data = {});
  // For a command with the Immed bit: returns when the drive is ready again.
  void SendAndAwait(const Cdb& cdb, Milliseconds limit, std::span<const uint8_t> data = {});

  // Repeats `done` at growing intervals. False when the time ran out.
  bool Poll(Milliseconds limit, const std::function<bool()>& done);

 private:
  // START STOP UNIT with Start, which a drive that reports that it needs one waits for.
  void Start();
  // Answers the number of bytes transferred.
  size_t Execute(const platform::ScsiCommand& command, Manner manner, Milliseconds patience);
  size_t Execute(platform::ScsiCommand command, Manner manner);

  const std::shared_ptr<DeviceHandle> handle_;
  const std::function<void()> idle_;
  std::atomic<Milliseconds> timeout_{std::chrono::minutes(1)};
};

}  // namespace vorx::mmc
