// The print spooler, through which raw data reaches a printer's driver. Linux has none that the
// library speaks to: there every printer fails to open.
#pragma once

#include <cstdint>
#include <string>

namespace vorx::platform {

// One object for the process; tests put a spooler of their own in its place. Any thread may call
// it; each printer handle belongs to the thread that opened it.
class PrinterSpooler {
 public:
  using Printer = void*;

  virtual ~PrinterSpooler() = default;

  // Null when the printer cannot be opened. `administer` asks for full access, which changing
  // the printer's data needs.
  virtual Printer Open(const std::u16string& name, bool administer) = 0;
  virtual void Close(Printer printer) = 0;
  // A document of raw data: its job id, or 0.
  virtual uint32_t StartDocument(Printer printer, const std::u16string& document_name) = 0;
  virtual bool StartPage(Printer printer) = 0;
  // False when the spooler refuses; `written` tells how much it took.
  virtual bool Write(Printer printer, const void* data, uint32_t count, uint32_t& written) = 0;
  virtual bool EndPage(Printer printer) = 0;
  virtual bool EndDocument(Printer printer) = 0;
  // A value of the printer's driver data, written as binary.
  virtual bool SetData(Printer printer, const std::u16string& name, const void* data,
                       uint32_t size) = 0;
  // The value's size, which may exceed `size` when only a part was read; 0 when nothing was read.
  virtual uint32_t GetData(Printer printer, const std::u16string& name, uint32_t& type, void* data,
                           uint32_t size) = 0;
  // Whether the spooler still knows the job.
  virtual bool HasJob(Printer printer, uint32_t job) = 0;
};

PrinterSpooler& GetPrinterSpooler();
// Null gives the system's back. The object stays the caller's.
void SetPrinterSpooler(PrinterSpooler* spooler);

}  // namespace vorx::platform
