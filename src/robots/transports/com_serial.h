#pragma once

#include <memory>

#include "platform/serial_port.h"
#include "robots/transports/serial.h"

namespace vorx {

// A COM port.
class CWindowsCOMSerial final : public CCOMSerial {
 public:
  static constexpr int32_t kDefaultBaud = 38400;

  CWindowsCOMSerial(int32_t port_number, int32_t baud) : baud_(baud), port_number_(port_number) {}
  ~CWindowsCOMSerial() override { Close(); }

  // Port numbers above 99 become COM1, for good.
  int32_t Open() override;
  // Polls until the count is reached or the time is up, waiting on the port between attempts. A
  // time-out of 0 makes one attempt.
  int32_t Read(void* buffer, int32_t count, int32_t timeout_ms) override;
  int32_t Write(const void* buffer, int32_t count, int32_t timeout_ms) override;
  // Both send what is written, then drop what has arrived.
  void Flush() override;
  void Purge() override { Flush(); }
  int32_t Close() override;  // answers 1
  TransportType GetType() override { return TransportType::Serial; }
  int32_t GetPortNumber() override { return port_number_; }
  int32_t Configure(int32_t baud, uint8_t byte_size, ParityCode parity,
                    StopBitsCode stop_bits) override;

 private:
  template <typename Move, typename Wait>
  int32_t Transfer(int32_t count, int32_t timeout_ms, Move move, Wait wait);

  static constexpr int32_t kHighestPort = 99;
  static constexpr int32_t kFallbackPort = 1;

  int32_t baud_;
  int32_t port_number_;
  int32_t byte_size_ = 8;
  StopBitsCode stop_bits_ = StopBitsCode::One;
  ParityCode parity_ = ParityCode::Even;
  std::unique_ptr<platform::SerialPort> port_;
};

}  // namespace vorx
