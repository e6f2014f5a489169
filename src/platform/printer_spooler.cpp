/*
 * Picks the spooler that callers get: the one last set, or the system's while the shared atomic
 * pointer is null.
 */
#include "platform/printer_spooler.h"

#include <atomic>

namespace vorx::platform {

PrinterSpooler& GetSystemPrinterSpooler();

namespace {
std::atomic<PrinterSpooler*> chosen_spooler = nullptr;
}  // namespace

PrinterSpooler& GetPrinterSpooler() {
  PrinterSpooler* spooler = chosen_spooler;
  return spooler ? *spooler : GetSystemPrinterSpooler();
}

void SetPrinterSpooler(PrinterSpooler* spooler) { chosen_spooler = spooler; }

}  // namespace vorx::platform
