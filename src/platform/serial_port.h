// Serial ports, named by their COM number. On Linux COM n is /dev/ttyS(n-1) unless the variable
//
//   VORX_SERIAL_DEVICES="3=/dev/pts/4;5=/dev/ttyUSB0"
//
// names another device for it, as Wine's links do for its COM ports.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorx::platform {

inline constexpr char kSerialDevicesVariable[] = "VORX_SERIAL_DEVICES";

enum class StopBits : uint8_t { One = 0, OneAndHalf = 1, Two = 2 };

// What Configure() sets. Binary transfer and the DTR line are always switched on; a field without a
// value is left as the port has it.
struct SerialLine {
  uint32_t baud = 38400;
  uint8_t byte_size = 8;
  std::optional<bool> check_parity;
  std::optional<StopBits> stop_bits;
};

// One open port. Reads and writes return at once with what could be moved. One thread at a time.
class SerialPort {
 public:
  // Null when the port cannot be opened for reading and writing.
  static std::unique_ptr<SerialPort> Open(int number);
  virtual ~SerialPort() = default;

  // Keeps the port's settings as they are, for Restore().
  virtual bool Save() = 0;
  virtual bool Restore() = 0;
  virtual bool Configure(const SerialLine& line) = 0;

  // The bytes moved; 0 on failure.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
  // Until bytes arrive (or can be sent) or the time is up.
  virtual void WaitReadable(std::chrono::milliseconds timeout) = 0;
  virtual void WaitWritable(std::chrono::milliseconds timeout) = 0;
  // Until every byte written has left.
  virtual void Drain() = 0;
};

}  // namespace vorx::platform
