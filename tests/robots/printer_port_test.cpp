// The disc publisher's transport, over a spooler of the test's own: no printer answers here.
#include <gtest/gtest.h>

#include <map>

#include "robots/transports/direct_printer.h"
#include "robots/transports/serial_registry.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Takes the place of the system's printer spooler: it logs the calls in order, collects the bytes
// written and answers from fields that a test can set. A port under test opens a printer, starts a
// document and a page, writes, and undoes this in reverse on Close(). Reading takes another way,
// through SetData() and GetData(), and needs no job.
class FakeSpooler : public platform::PrinterSpooler {
 public:
  Printer Open(const std::u16string& name, bool administer) override {
    calls.push_back(administer ? "open-admin" : "open");
    // One printer name is known. Its handle is the spooler's own address, which is simply a
    // pointer that is not null.
    return name == u"Publisher" ? this : nullptr;
  }
  void Close(Printer) override { calls.push_back("close"); }
  uint32_t StartDocument(Printer, const std::u16string& document) override {
    calls.push_back("document");
    document_name = document;
    return job;
  }
  // The call is logged even when the page is set to fail.
  bool StartPage(Printer) override { return calls.push_back("page"), page_starts; }
  bool Write(Printer, const void* data, uint32_t count, uint32_t& written) override {
    const auto* bytes = static_cast<const char*>(data);
    // Takes at most this many bytes per call and still reports success, so the port can notice a
    // short write only by the count.
    written = std::min(count, accepts);
    received.append(bytes, written);
    return true;
  }
  bool EndPage(Printer) override { return calls.push_back("end-page"), true; }
  bool EndDocument(Printer) override { return calls.push_back("end-document"), true; }
  bool SetData(Printer, const std::u16string& name, const void* data, uint32_t size) override {
    values[name] = std::string(static_cast<const char*>(data), size);
    return true;
  }
  uint32_t GetData(Printer, const std::u16string&, uint32_t& type, void* data,
                   uint32_t size) override {
    type = 3;
    std::copy_n(answer.begin(), std::min<size_t>(size, answer.size()), static_cast<char*>(data));
    // Answers the full size of the value even when fewer bytes were copied, as "READY" gives 5 for
    // a buffer of 3.
    return static_cast<uint32_t>(answer.size());
  }
  bool HasJob(Printer, uint32_t) override { return true; }

  std::vector<std::string> calls;
  std::u16string document_name;
  uint32_t job = 12;
  bool page_starts = true;
  uint32_t accepts = 1 << 20;
  std::string received;
  std::map<std::u16string, std::string> values;
  std::string answer = "READY";
};

TEST(PrinterPort, AJobOpensAPageAndWritesAnswerOneOrZeroNotACount) {
  FakeSpooler spooler;
  CWindowsBravoSerial port(u"Publisher", spooler);
  EXPECT_EQ(port.Close(), 0);  // no job yet
  EXPECT_EQ(port.Write("abc", 3, 0), 0);
  ASSERT_EQ(port.Open(), 1);
  EXPECT_EQ(port.Open(), 1);  // already open: nothing new
  EXPECT_EQ(spooler.document_name, u"Vorx Print Job");
  EXPECT_EQ(port.Write("abcdef", 6, 0), 1);
  EXPECT_EQ(port.Write(nullptr, 6, 0), 0);
  // Two of the three bytes are taken. The port answers 0 for the short write, yet "xy" is already
  // in the job.
  spooler.accepts = 2;
  EXPECT_EQ(port.Write("xyz", 3, 0), 0);
  EXPECT_EQ(spooler.received, "abcdefxy");
  // Close() answers the job number that StartDocument() gave, not a plain 1.
  EXPECT_EQ(port.Close(), 12);
  // A single "open" shows that the second Open() did not touch the printer.
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open", "document", "page", "end-page",
                                                     "end-document", "close"}));
  EXPECT_EQ(port.GetType(), TransportType::PrinterPort);
  EXPECT_EQ(port.GetPortNumber(), 0);
}

TEST(PrinterPort, AFailedPageEndsTheDocumentAndClosesThePrinter) {
  FakeSpooler spooler;
  spooler.page_starts = false;
  CWindowsBravoSerial port(u"Publisher", spooler);
  EXPECT_EQ(port.Open(), 0);
  // The document had begun and must be ended before the printer is closed. There is no "end-page",
  // because no page ever started.
  EXPECT_EQ(spooler.calls,
            (std::vector<std::string>{"open", "document", "page", "end-document", "close"}));
  CWindowsBravoSerial unknown(u"Nobody", spooler);
  EXPECT_EQ(unknown.Open(), 0);
  CWindowsBravoSerial unnamed(u"", spooler);
  EXPECT_EQ(unnamed.Open(), 0);
}

TEST(PrinterPort, ReadingAsksThePublisherWithAZeroByteThenReadsItsAnswer) {
  FakeSpooler spooler;
  CWindowsBravoSerial port(u"Publisher", spooler);
  char buffer[3] = {};
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 1000), 5);  // the value's size, though cut short
  EXPECT_EQ(std::string(buffer, 3), "REA");
  EXPECT_EQ(spooler.values[u"PRIMERA"], std::string(1, '\0'));
  // Reading opens the printer for itself, with the right to administer it, and closes it again; no
  // document is started.
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open-admin", "close"}));
}

TEST(PrinterPort, AFileIsPrintedIntoTheOpenJobInPieces) {
  FakeSpooler spooler;
  CWindowsBravoSerial port(u"Publisher", spooler);
  const TempFolder folder;
  const std::string content(40000, 'L');
  const std::u16string path = folder.Write("label.prn", content);
  EXPECT_EQ(port.PrintFile(path), 0);  // no job
  ASSERT_EQ(port.Open(), 1);
  EXPECT_EQ(port.PrintFile(folder.Path("missing.prn")), 0);
  // An empty file counts as printed and adds nothing, so the bytes received at the end are those
  // of the large file alone.
  EXPECT_EQ(port.PrintFile(folder.Write("empty.prn", "")), 1);
  EXPECT_EQ(port.PrintFile(path), 1);
  // The whole text is compared, so no piece may be lost, doubled or cut short.
  EXPECT_EQ(spooler.received, content);
}

// Each recorder tied to a publisher has a transport of its own.
TEST(PrinterPort, EveryPrinterPortIsItsOwnRegistryEntry) {
  // The registry is shared by the whole process, so the test counts from what is already there.
  const size_t before = CountSharedTransports();
  {
    const auto first = GetSharedSerial(TransportType::PrinterPort, 0, u"Publisher");
    // The same type, number and name as the first, and still a second entry.
    const auto second = GetSharedSerial(TransportType::PrinterPort, 0, u"Publisher");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), TransportType::PrinterPort);
    EXPECT_EQ(CountSharedTransports(), before + 2);
  }
  // The entries go when their last users leave the inner scope.
  EXPECT_EQ(CountSharedTransports(), before);
}

}  // namespace
}  // namespace vorx::test
