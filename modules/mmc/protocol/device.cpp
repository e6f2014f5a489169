#include "modules/mmc/protocol/device.h"

#include "platform/format.h"

namespace vorx::mmc {
namespace {

using namespace std::chrono_literals;
using platform::ScsiStatus;

// A drive queues one for each reset, medium change and change of its mode pages.
constexpr int kMaxUnitAttentions = 8;
// Short, so that a full drive buffer does not run empty while the driver sleeps.
constexpr Milliseconds kLongestPause = 20ms;
constexpr int kPollsWithoutPause = 2;
// The first write calibrates the laser and records the lead-in.
constexpr Milliseconds kShortestRecordingTimeout = 200s;

DriveError ErrorOf(ScsiStatus status, const Sense& sense) {
  switch (status) {
    case ScsiStatus::Good: return DriveError::Ok;
    case ScsiStatus::CheckCondition: return sense.ToError();
    case ScsiStatus::Busy: return DriveError::BecomingReady;
    case ScsiStatus::TimedOut: return DriveError::Timeout;
    case ScsiStatus::NoDevice: return DriveError::NoDrive;
    default: return DriveError::TransportError;
  }
}

std::string Describe(std::span<const uint8_t> cdb, const Sense& sense) {
  std::string text = "Command";
  for (const uint8_t byte : cdb) text += FormatStringA(" %02X", byte);
  return text + FormatStringA(", sense %X/%02X/%02X", sense.key, sense.code, sense.qualifier);
}

}  // namespace

bool Attempt(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

Device::Device(std::shared_ptr<DeviceHandle> handle, std::function<void()> idle)
    : handle_(std::move(handle)), idle_(std::move(idle)) {}

bool Device::Poll(Milliseconds limit, const std::function<bool()>& done) {
  Clock& clock = GetClock();
  const Milliseconds start = clock.Now();
  for (int round = 0; !done(); ++round) {
    const Milliseconds elapsed = clock.Now() - start;
    if (elapsed >= limit) return false;
    if (round < kPollsWithoutPause) continue;
    idle_();
    // Where the wait has become a matter of seconds, the buffer is no longer at stake.
    clock.SleepFor(
        std::clamp<Milliseconds>(elapsed / 4, 1ms, elapsed < 10s ? kLongestPause : 250ms));
  }
  return true;
}

size_t Device::Execute(const platform::ScsiCommand& command, Manner manner, Milliseconds patience) {
  platform::ScsiResult result;
  Sense sense;
  DriveError error = DriveError::Ok;
  bool started = false;
  const bool answered = Poll(patience, [&] {
    for (int attentions = 0; attentions < kMaxUnitAttentions; ++attentions) {
      result = handle_->Execute(command);
      sense = result.status == ScsiStatus::CheckCondition ? Sense::Parse(result.sense) : Sense{};
      if (sense.IsInitializingCommandRequired() && !started) {
        started = true;
        Start();
        continue;
      }
      if (!sense.IsUnitAttention() || manner == Manner::Record) break;
    }
    error = ErrorOf(result.status, sense);
    return error != DriveError::BecomingReady || manner == Manner::Probe ||
           (manner == Manner::Query && !sense.IsLongWriteInProgress());
  });
  if (!answered) error = DriveError::Timeout;
  if (error != DriveError::Ok) throw Failure{error, Describe(command.cdb, sense)};
  return result.transferred;
}

void Device::Start() {
  const Cdb start = StartStopUnitCommand{.immediate = true, .start = true}.Write();
  handle_->Execute({.cdb = start.bytes(), .timeout = timeout_});
}

size_t Device::Execute(platform::ScsiCommand command, Manner manner) {
  command.timeout = timeout_;
  if (manner == Manner::Record)
    command.timeout = std::max(command.timeout, kShortestRecordingTimeout);
  return Execute(command, manner, command.timeout);
}

Bytes Device::Ask(const Cdb& cdb, size_t size, Manner manner) {
  Bytes answer(size);
  answer.resize(std::min(size, Execute({.cdb = cdb.bytes(), .in = answer}, manner)));
  return answer;
}

void Device::Receive(const Cdb& cdb, std::span<uint8_t> data) {
  Require(Execute({.cdb = cdb.bytes(), .in = data}, Manner::Wait) == data.size(),
          DriveError::BadDriveAnswer);
}

void Device::Send(const Cdb& cdb, Manner manner, std::span<const uint8_t> data) {
  Execute({.cdb = cdb.bytes(), .out = data}, manner);
}

void Device::SendAndAwait(const Cdb& cdb, Milliseconds limit, std::span<const uint8_t> data) {
  // Some drives ignore the Immed bit, so the command itself may take all the time.
  Execute({.cdb = cdb.bytes(), .out = data, .timeout = limit}, Manner::Record, limit);
  // Others are "ready" throughout, but all turn READ DISC INFORMATION away until they are done.
  Execute({.cdb = Cdb(Opcode::TestUnitReady).bytes()}, Manner::Wait, limit);
  std::array<uint8_t, 4> head;
  Execute({.cdb = MakeReadDiscInformation(head.size()).bytes(), .in = head}, Manner::Wait, limit);
}

}  // namespace vorx::mmc
