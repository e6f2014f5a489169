/*
 * Sends raw data to a printer through the spooler, as one document with one page. StartJob opens
 * printer, document and page, WriteData and PrintFile add to them, and EndJob closes them in
 * reverse order. CWindowsBravoSerial offers the same printer as a transport: its writes go into
 * the open job, while its reads ask for a printer data value over a handle of their own.
 */
#include "robots/transports/direct_printer.h"

#include <vector>

#include "platform/file.h"

namespace vorx {
namespace {

constexpr char16_t kDocumentName[] = u"Vorx Print Job";
constexpr size_t kFilePiece = 16384;

}  // namespace

int32_t CWinDirectPrinter::StartJob() {
  // A second call during a job answers 1 and opens nothing; an empty name answers 0.
  if (job_open_ || name_.empty()) return job_open_;
  printer_ = spooler_.Open(name_, /*administer=*/false);
  if (!printer_) return 0;
  job_ = spooler_.StartDocument(printer_, kDocumentName);
  if (job_ != 0) {
    job_open_ = spooler_.StartPage(printer_);
    // The document has begun but its page has not, so it is ended here before the printer is
    // closed below.
    if (!job_open_) spooler_.EndDocument(printer_);
  }
  if (!job_open_) {
    spooler_.Close(printer_);
    printer_ = nullptr;
  }
  return job_open_;
}

int32_t CWinDirectPrinter::WriteData(const void* data, int32_t count) {
  if (!job_open_ || count < 0) return 0;
  uint32_t written = 0;
  const bool done = spooler_.Write(printer_, data, static_cast<uint32_t>(count), written);
  // A partial write counts as failure; a count of 0 succeeds if the spooler accepts it.
  return done && written == static_cast<uint32_t>(count);
}

// Starts no job itself, so StartJob must come first. A file of 40000 bytes goes out as 16384,
// 16384 and 7232, and the empty read after them ends the loop with 1. After a failure the job
// stays open with the pieces already written, and EndJob is still due.
int32_t CWinDirectPrinter::PrintFile(const std::u16string& path) {
  platform::File file;
  if (path.empty() || file.Open(path) != platform::kSuccess) return 0;
  std::vector<uint8_t> piece(kFilePiece);
  for (uint64_t offset = 0;;) {
    size_t read = 0;
    if (file.ReadAt(offset, piece.data(), piece.size(), &read) != platform::kSuccess) {
      return 0;
    }
    if (read == 0) return 1;
    if (!WriteData(piece.data(), static_cast<int32_t>(read))) return 0;
    offset += read;
  }
}

int32_t CWinDirectPrinter::EndJob() {
  if (!job_open_) return 0;
  spooler_.EndPage(printer_);
  spooler_.EndDocument(printer_);
  spooler_.Close(printer_);
  printer_ = nullptr;
  job_open_ = false;
  // The spooler's job number, which CheckJob takes; 0 means that no job was open.
  return static_cast<int32_t>(job_);
}

void CWinDirectPrinter::CheckJob(int32_t job) {
  platform::PrinterSpooler::Printer printer = spooler_.Open(name_, /*administer=*/false);
  if (!printer) return;
  spooler_.HasJob(printer, static_cast<uint32_t>(job));
  spooler_.Close(printer);
}

int32_t CWindowsBravoSerial::Read(void* buffer, int32_t count, int32_t /*timeout_ms*/) {
  uint32_t type = 0;
  return QueryPrinterData(kAnswerValue, type, buffer, count);
}

int32_t CWindowsBravoSerial::Write(const void* buffer, int32_t count, int32_t /*timeout_ms*/) {
  return buffer ? WriteData(buffer, count) : 0;
}

int32_t CWindowsBravoSerial::QueryPrinterData(const std::u16string& name, uint32_t& type,
                                              void* buffer, int32_t size) {
  if (name_.empty() || size < 0) return 0;
  // Setting printer data needs administer access, unlike the printing above.
  platform::PrinterSpooler::Printer printer = spooler_.Open(name_, /*administer=*/true);
  if (!printer) return 0;
  constexpr uint8_t kAsk = 0;
  uint32_t reported = 0;
  // Writing the one byte under the name poses the question, and reading the same name fetches the
  // answer. If the write fails, nothing is read and the result is 0.
  if (spooler_.SetData(printer, name, &kAsk, sizeof(kAsk))) {
    reported = spooler_.GetData(printer, name, type, buffer, static_cast<uint32_t>(size));
  }
  spooler_.Close(printer);
  return static_cast<int32_t>(reported);
}

}  // namespace vorx
