// The transports through which robot drivers reach their robots: serial ports and the printer
// driver of a disc publisher.
#pragma once

#include <cstdint>
#include <string>

namespace vorx {

enum class TransportType : int32_t {
  Serial = 0,
  // Types 1 and 2 are serial ports too, but they answer Serial and so never share one.
  SerialOne = 1,
  SerialTwo = 2,
  PrinterPort = 3,
};

// One user at a time; Read() and Write() take a time-out in milliseconds and answer what they
// moved, except where a transport says otherwise.
class CSerial {
 public:
  virtual ~CSerial() = default;
  virtual int32_t Open() = 0;  // nonzero on success
  virtual int32_t Read(void* buffer, int32_t count, int32_t timeout_ms) = 0;
  virtual int32_t Write(const void* buffer, int32_t count, int32_t timeout_ms) = 0;
  virtual void Flush() = 0;
  virtual void Purge() = 0;
  virtual int32_t Close() = 0;
  virtual TransportType GetType() = 0;
  virtual int32_t GetPortNumber() = 0;
};

// The line settings are codes as the serial port's control block has them.
enum class ParityCode : int32_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBitsCode : int32_t { One = 0, OneAndHalf = 1, Two = 2 };

class CCOMSerial : public CSerial {
 public:
  // For the next Open(). Answers 1.
  virtual int32_t Configure(int32_t baud, uint8_t byte_size, ParityCode parity,
                            StopBitsCode stop_bits) = 0;
};

class CBravoSerial : public CSerial {
 public:
  // Reads a value of the printer driver's data, after writing one zero byte under its name, which
  // asks the publisher for it. Answers the value's size, 0 when nothing was read.
  virtual int32_t QueryPrinterData(const std::u16string& name, uint32_t& type, void* buffer,
                                   int32_t size) = 0;
};

}  // namespace vorx
