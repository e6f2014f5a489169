// The diagnostic log of a reallocation run, written where DVDREALLOC_LOG says; nothing reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dvdvideo/realloc/domain_record.h"
#include "dvdvideo/realloc/dvd_patch.h"
#include "foundation/files/pfile.h"

namespace vorx::dvd_patch {

// Numbers grouped by three with "." ("1.234.567"); all ones is "{unknown}".
std::string FormatReallocNumber(uint64_t value);
std::string FormatReallocAddress(uint32_t value);
// "1000 Byte", "1.50 KB", "15.0 MB", "150 GB": three digits that count.
std::string FormatReallocSize(uint64_t bytes);

// Open only during a run; every call does nothing without a file.
class ReallocLog {
 public:
  // Each run replaces the file of the last.
  void OpenFromEnvironment();
  void Close() { file_.reset(); }
  bool IsOpen() const { return file_ != nullptr; }

  // printf-style; the line is written whole, however long.
  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
  void Write(std::string_view text);

  // The two tables of the addresses in the old or the new column of the records.
  void PrintAllocationReport(const std::vector<DomainRecord>& records, bool patched);
  void PrintResult(const Result& result);

 private:
  std::unique_ptr<PFile> file_;
};

}  // namespace vorx::dvd_patch
