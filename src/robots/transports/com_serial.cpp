/*
 * Drives a COM port through the platform's serial port, which exists only between a successful
 * Open and Close. Configure merely stores line settings, and Open applies them. Read and Write
 * share one polling loop, Transfer, and differ in the move and wait steps they hand it. Without an
 * open port both answer 0.
 */
#include "robots/transports/com_serial.h"

#include <chrono>
#include <cstddef>

namespace vorx {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::optional<bool> ChecksParity(ParityCode parity) {
  switch (parity) {
    case ParityCode::None:
    case ParityCode::Even:
    case ParityCode::Space: return false;
    case ParityCode::Odd:
    case ParityCode::Mark: return true;
  }
  // A code outside the enumeration gives no value, which the caller can tell from false.
  return std::nullopt;
}

std::optional<platform::StopBits> StopBitsOf(StopBitsCode code) {
  switch (code) {
    case StopBitsCode::One: return platform::StopBits::One;
    case StopBitsCode::OneAndHalf: return platform::StopBits::OneAndHalf;
    case StopBitsCode::Two: return platform::StopBits::Two;
  }
  return std::nullopt;
}

}  // namespace

int32_t CWindowsCOMSerial::Open() {
  // Overwrites the member, so after a request for port 120 GetPortNumber answers 1.
  if (port_number_ > kHighestPort) port_number_ = kFallbackPort;
  if (port_) return 1;
  std::unique_ptr<platform::SerialPort> port = platform::SerialPort::Open(port_number_);
  // The settings found on the port are saved before Configure changes them; Restore needs them
  // here on failure and later in Close.
  if (!port || !port->Save()) return 0;
  const platform::SerialLine line = {.baud = static_cast<uint32_t>(baud_),
                                     .byte_size = static_cast<uint8_t>(byte_size_),
                                     .check_parity = ChecksParity(parity_),
                                     .stop_bits = StopBitsOf(stop_bits_)};
  if (!port->Configure(line)) {
    port->Restore();
    return 0;
  }
  // Set last, so a port that failed on the way is never taken for an open one.
  port_ = std::move(port);
  return 1;
}

template <typename Move, typename Wait>
int32_t CWindowsCOMSerial::Transfer(int32_t count, int32_t timeout_ms, Move move, Wait wait) {
  if (!port_ || count <= 0) return 0;
  const SteadyClock::time_point start = SteadyClock::now();
  const std::chrono::milliseconds timeout(timeout_ms);
  int32_t total = 0;
  for (;;) {
    // Moves before looking at the clock, which gives a time-out of 0 its one attempt. If 4 of 10
    // bytes go through, the next round asks for 6 at offset 4.
    total += static_cast<int32_t>(move(total, count - total));
    if (total >= count) break;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
    if (elapsed >= timeout) break;
    // Waits only for what is left: 70 ms when 30 of 100 have passed.
    wait(timeout - elapsed);
  }
  return total;
}

int32_t CWindowsCOMSerial::Read(void* buffer, int32_t count, int32_t timeout_ms) {
  auto* bytes = static_cast<std::byte*>(buffer);
  return Transfer(
      count, timeout_ms,
      [&](int32_t done, int32_t missing) { return port_->Read(bytes + done, missing); },
      [&](std::chrono::milliseconds left) { port_->WaitReadable(left); });
}

int32_t CWindowsCOMSerial::Write(const void* buffer, int32_t count, int32_t timeout_ms) {
  const auto* bytes = static_cast<const std::byte*>(buffer);
  return Transfer(
      count, timeout_ms,
      [&](int32_t done, int32_t missing) { return port_->Write(bytes + done, missing); },
      [&](std::chrono::milliseconds left) { port_->WaitWritable(left); });
}

void CWindowsCOMSerial::Flush() {
  if (!port_) return;
  port_->Drain();
  constexpr int32_t kDiscardPiece = 2048;
  std::byte discarded[kDiscardPiece];
  // With no time-out each Read takes what is there, and the first empty one ends the loop.
  while (Read(discarded, kDiscardPiece, 0) > 0) {
  }
}

int32_t CWindowsCOMSerial::Close() {
  if (port_) {
    // Restoring needs the port still open, so it comes before the reset. A second Close finds no
    // port and does nothing, which lets the destructor call it freely.
    port_->Restore();
    port_.reset();
  }
  return 1;
}

// A port that is already open keeps its line until it is closed and opened again.
int32_t CWindowsCOMSerial::Configure(int32_t baud, uint8_t byte_size, ParityCode parity,
                                     StopBitsCode stop_bits) {
  baud_ = baud;
  byte_size_ = byte_size;
  parity_ = parity;
  stop_bits_ = stop_bits;
  return 1;
}

}  // namespace vorx
