#include "platform/printer_spooler.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

constexpr wchar_t kRawData[] = L"RAW";

HANDLE AsHandle(PrinterSpooler::Printer printer) { return static_cast<HANDLE>(printer); }

class WindowsSpooler final : public PrinterSpooler {
 public:
  Printer Open(const std::u16string& name, bool administer) override {
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE printer = nullptr;
    std::u16string own_name = name;
    if (!OpenPrinterW(AsWide(own_name.data()), &printer, administer ? &defaults : nullptr)) {
      return nullptr;
    }
    return printer;
  }
  void Close(Printer printer) override { ClosePrinter(AsHandle(printer)); }

  uint32_t StartDocument(Printer printer, const std::u16string& document_name) override {
    std::u16string name = document_name;
    std::wstring data_type = kRawData;
    DOC_INFO_1W document{};
    document.pDocName = AsWide(name.data());
    document.pOutputFile = nullptr;
    document.pDatatype = data_type.data();
    return StartDocPrinterW(AsHandle(printer), 1, reinterpret_cast<BYTE*>(&document));
  }
  bool StartPage(Printer printer) override { return StartPagePrinter(AsHandle(printer)); }
  bool Write(Printer printer, const void* data, uint32_t count, uint32_t& written) override {
    DWORD done = 0;
    const bool ok = WritePrinter(AsHandle(printer), const_cast<void*>(data), count, &done);
    written = done;
    return ok;
  }
  bool EndPage(Printer printer) override { return EndPagePrinter(AsHandle(printer)); }
  bool EndDocument(Printer printer) override { return EndDocPrinter(AsHandle(printer)); }

  bool SetData(Printer printer, const std::u16string& name, const void* data,
               uint32_t size) override {
    std::u16string own_name = name;
    return SetPrinterDataW(AsHandle(printer), AsWide(own_name.data()), REG_BINARY,
                           static_cast<BYTE*>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
  }
  uint32_t GetData(Printer printer, const std::u16string& name, uint32_t& type, void* data,
                   uint32_t size) override {
    std::u16string own_name = name;
    DWORD value_type = 0;
    DWORD needed = 0;
    const DWORD result = GetPrinterDataW(AsHandle(printer), AsWide(own_name.data()), &value_type,
                                         static_cast<BYTE*>(data), size, &needed);
    type = value_type;
    return result == ERROR_SUCCESS || result == ERROR_MORE_DATA ? needed : 0;
  }

  bool HasJob(Printer printer, uint32_t job) override {
    DWORD needed = 0;
    if (GetJobW(AsHandle(printer), job, 1, nullptr, 0, &needed)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    std::vector<BYTE> information(needed);
    return GetJobW(AsHandle(printer), job, 1, information.data(), needed, &needed);
  }
};

}  // namespace

PrinterSpooler& GetSystemPrinterSpooler() {
  static WindowsSpooler spooler;
  return spooler;
}

}  // namespace vorx::platform
