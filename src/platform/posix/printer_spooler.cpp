#include "platform/printer_spooler.h"

namespace vorx::platform {
namespace {

class NoSpooler final : public PrinterSpooler {
 public:
  Printer Open(const std::u16string&, bool) override { return nullptr; }
  void Close(Printer) override {}
  uint32_t StartDocument(Printer, const std::u16string&) override { return 0; }
  bool StartPage(Printer) override { return false; }
  bool Write(Printer, const void*, uint32_t, uint32_t& written) override {
    written = 0;
    return false;
  }
  bool EndPage(Printer) override { return false; }
  bool EndDocument(Printer) override { return false; }
  bool SetData(Printer, const std::u16string&, const void*, uint32_t) override { return false; }
  uint32_t GetData(Printer, const std::u16string&, uint32_t&, void*, uint32_t) override {
    return 0;
  }
  bool HasJob(Printer, uint32_t) override { return false; }
};

}  // namespace

PrinterSpooler& GetSystemPrinterSpooler() {
  static NoSpooler spooler;
  return spooler;
}

}  // namespace vorx::platform
