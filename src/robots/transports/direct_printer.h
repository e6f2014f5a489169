// Raw print jobs through the spooler, and the disc publisher's transport over them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/printer_spooler.h"
#include "robots/transports/serial.h"

namespace vorx {

class IDirectPrinter {
 public:
  virtual int32_t StartJob() = 0;                                  // 1 while a job is open
  virtual int32_t WriteData(const void* data, int32_t count) = 0;  // 1 when all was written
  virtual int32_t PrintFile(const std::u16string& path) = 0;  // into the open job; 1 at its end
  virtual int32_t EndJob() = 0;                               // the job id, 0 without a job
  virtual ~IDirectPrinter() = default;
  virtual void CheckJob(int32_t job) = 0;
};

// One printer, named when it is made; an empty name opens nothing.
class CWinDirectPrinter : public IDirectPrinter {
 public:
  explicit CWinDirectPrinter(std::u16string printer_name,
                             platform::PrinterSpooler& spooler = platform::GetPrinterSpooler())
      : spooler_(spooler), name_(std::move(printer_name)) {}
  ~CWinDirectPrinter() override { EndJob(); }

  int32_t StartJob() override;
  int32_t WriteData(const void* data, int32_t count) override;
  int32_t PrintFile(const std::u16string& path) override;
  int32_t EndJob() override;
  void CheckJob(int32_t job) override;

 protected:
  platform::PrinterSpooler& spooler_;
  const std::u16string name_;

 private:
  bool job_open_ = false;
  platform::PrinterSpooler::Printer printer_ = nullptr;
  uint32_t job_ = 0;
};

// The transport of a disc publisher whose robot listens to its printer's driver.
class CWindowsBravoSerial final : public CBravoSerial, public CWinDirectPrinter {
 public:
  using CWinDirectPrinter::CWinDirectPrinter;

  int32_t Open() override { return StartJob(); }
  // Reads the publisher's answer value; the count is the buffer's size. No time-out.
  int32_t Read(void* buffer, int32_t count, int32_t timeout_ms) override;
  // 1 when all was written into the job, 0 otherwise: no count of bytes. No time-out.
  int32_t Write(const void* buffer, int32_t count, int32_t timeout_ms) override;
  void Flush() override {}
  void Purge() override {}
  int32_t Close() override { return EndJob(); }
  TransportType GetType() override { return TransportType::PrinterPort; }
  int32_t GetPortNumber() override { return 0; }
  int32_t QueryPrinterData(const std::u16string& name, uint32_t& type, void* buffer,
                           int32_t size) override;

  static constexpr char16_t kAnswerValue[] = u"PRIMERA";
};

}  // namespace vorx
