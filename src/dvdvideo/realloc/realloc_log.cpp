#include "dvdvideo/realloc/realloc_log.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/files/buffered_file.h"
#include "platform/process.h"
#include "platform/unicode.h"

namespace vorx::dvd_patch {
namespace {

constexpr char16_t kLogVariable[] = u"DVDREALLOC_LOG";
constexpr uint64_t kSectorSize = 2048;
constexpr const char* kUnknownText = "{unknown}";

std::string Line(char c, size_t count) { return std::string(count, c) + "\n"; }
const std::string kStars = Line('*', 80);
const std::string kDashes = Line('-', 54);
const std::string kDots = Line('.', 54);
const std::string kShortDashes = Line('-', 27);

// One row of the file table; a size of 0 is not known.
struct FileRow {
  std::string name;
  uint64_t sectors = 0;
  uint64_t rlbn = kUnknownAddress;
};

class ReportPrinter {
 public:
  ReportPrinter(ReallocLog& log, bool patched) : log_(log), patched_(patched) {}

  void PrintFileTable(const std::vector<DomainRecord>& records) {
    log_.Print("\n%sfile allocation scheme (%s):\n%s", kStars.c_str(),
               patched_ ? "patched" : "original", kStars.c_str());
    log_.Write("file          size (Bytes)     size (LB)          RLBN\n" + kDashes);
    uint64_t total = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const DomainRecord& record = records[i];
      const uint32_t start = record.start.Get(patched_);
      if (i > 0 && start != 0 && start != kUnknownAddress)
        total += PrintGapBefore(records[i - 1], start);
      PrintFiles(record);
      if (i + 1 < records.size()) log_.Write(kDots);
      const uint32_t last = record.last.Get(patched_);
      total += last == kUnknownAddress ? 0 : uint64_t{last} + 1;
    }
    log_.Write(kDashes);
    log_.Print("size:        %13s %13s %13s\n", FormatReallocNumber(total * kSectorSize).c_str(),
               FormatReallocNumber(total).c_str(), FormatReallocSize(total * kSectorSize).c_str());
    log_.Write(kDashes + "\n");
  }

  void PrintAddresses(const std::vector<DomainRecord>& records) {
    log_.Print("%sstart-/end addresses in *.IFO (%s):\n%s", kStars.c_str(),
               patched_ ? "patched" : "original", kStars.c_str());
    log_.Write("address                RLBN\n" + kShortDashes);
    for (const DomainRecord& record : records) PrintAddressBlock(record);
    log_.Write(kShortDashes + "\n");
  }

 private:
  void Row(const FileRow& row) {
    const bool known = row.sectors != 0;
    const std::string bytes = known ? FormatReallocNumber(row.sectors * kSectorSize) : kUnknownText;
    const std::string sectors = known ? FormatReallocNumber(row.sectors) : kUnknownText;
    const std::string rlbn =
        row.rlbn >= kUnknownAddress ? kUnknownText : FormatReallocNumber(row.rlbn);
    log_.Print("%-12s %13s %13s %13s\n", row.name.c_str(), bytes.c_str(), sectors.c_str(),
               rlbn.c_str());
  }

  void GapRow(uint64_t from, uint64_t to, uint64_t base, bool known) {
    if (to <= from) return;
    Row({"{gap}", to - from, known ? base + from : kUnknownAddress});
  }

  uint64_t PrintGapBefore(const DomainRecord& previous, uint32_t start) {
    const uint32_t previous_start = previous.start.Get(patched_);
    const uint32_t previous_last = previous.last.Get(patched_);
    if (previous_last == kUnknownAddress || previous_start == kUnknownAddress) return 0;
    const uint64_t previous_end = uint64_t{previous_start} + previous_last + 1;
    if (previous_end == start) return 0;
    if (previous_end < start) Row({"{gap}", start - previous_end, previous_end});
    log_.Write(kDots);
    return previous_end < start ? start - previous_end : 0;
  }

  void PrintFiles(const DomainRecord& record) {
    const bool is_title_set = record.kind == DomainRecord::Kind::TitleSet;
    char domain[16];
    std::snprintf(domain, sizeof(domain), is_title_set ? "VTS_%02u_0" : "VIDEO_TS",
                  unsigned{record.title_set});
    const uint32_t start_value = is_title_set ? record.start.Get(patched_) : 0;
    const uint32_t ifo_last = record.ifo_last.Get(patched_);
    const bool known = ifo_last != kUnknownAddress && start_value != kUnknownAddress;
    const uint64_t start = known ? start_value : 0;
    const uint64_t ifo_sectors = known ? uint64_t{ifo_last} + 1 : 0;
    const auto at = [&](uint64_t position) { return known ? start + position : kUnknownAddress; };

    Row({std::string(domain) + ".IFO", ifo_sectors, at(0)});
    uint64_t position = ifo_sectors;
    bool bup_known = is_title_set;
    const uint32_t menu = record.menu_start.Get(patched_);
    if (menu != 0 && menu != kUnknownAddress) {
      GapRow(position, menu, start, known);
      Row({std::string(domain) + ".VOB", record.menu_sectors, at(menu)});
      position = uint64_t{menu} + record.menu_sectors;
      bup_known = true;
    }
    if (is_title_set) position = PrintTitleVobs(record, position, start, known);
    Row({std::string(domain) + ".BUP", ifo_sectors, bup_known ? at(position) : kUnknownAddress});
    const uint32_t last = record.last.Get(patched_);
    if (bup_known && last != kUnknownAddress) {
      GapRow(position + ifo_sectors, uint64_t{last} + 1, start, known);
    }
  }

  uint64_t PrintTitleVobs(const DomainRecord& record, uint64_t position, uint64_t start,
                          bool known) {
    const uint32_t title_start = record.title_start.Get(patched_);
    if (title_start == kUnknownAddress) return position;
    GapRow(position, title_start, start, known);
    position = title_start;
    const uint64_t first = position;
    for (size_t k = 0; k < record.title_sectors.size() && record.title_sectors[k] != 0; ++k) {
      char name[16];
      std::snprintf(name, sizeof(name), "VTS_%02u_%zu.VOB", unsigned{record.title_set}, k + 1);
      Row({name, record.title_sectors[k], known ? start + position : kUnknownAddress});
      position += record.title_sectors[k];
    }
    if (position == first) {
      char name[16];
      std::snprintf(name, sizeof(name), "VTS_%02u_*.VOB", unsigned{record.title_set});
      Row({name, 0, known ? start + position : kUnknownAddress});
    }
    return position;
  }

  void Field(const char* name, const AddressPair& pair) {
    log_.Print("%-13s %13s\n", name, FormatReallocAddress(pair.Get(patched_)).c_str());
  }

  void PrintAddressBlock(const DomainRecord& record) {
    if (record.kind == DomainRecord::Kind::VideoManager) {
      log_.Write("VMG........................\n");
      Field("VMG_EA", record.last);
      Field("VMGI_EA", record.ifo_last);
      Field("VMGM_VOBS_SA", record.menu_start);
    } else if (record.kind == DomainRecord::Kind::TitleSet) {
      log_.Print("VTS#%02u.....................\n", unsigned{record.title_set});
      Field("VTS_SA", record.start);
      Field("VTS_EA", record.last);
      Field("VTSI_EA", record.ifo_last);
      Field("VTSM_VOBS_SA", record.menu_start);
      Field("VTSTT_VOBS_SA", record.title_start);
    }
  }

  ReallocLog& log_;
  const bool patched_;
};

}  // namespace

std::string FormatReallocNumber(uint64_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ".");
  return digits;
}

std::string FormatReallocAddress(uint32_t value) {
  return value == kUnknownAddress ? kUnknownText : FormatReallocNumber(value);
}

std::string FormatReallocSize(uint64_t bytes) {
  constexpr double kKilo = 1024.0;
  if (bytes < 1024) return std::to_string(bytes) + " Byte";
  double value = bytes / kKilo;
  const char* unit = "KB";
  if (bytes >= 1000000000) {
    value = bytes / (kKilo * kKilo * kKilo);
    unit = "GB";
  } else if (bytes >= 1000000) {
    value = bytes / (kKilo * kKilo);
    unit = "MB";
  }
  const int precision = std::max(0, 2 - static_cast<int>(std::log10(value)));
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f %s", precision, value, unit);
  return text;
}

void ReallocLog::OpenFromEnvironment() {
  file_.reset();
  const std::u16string path = platform::GetEnvironmentText(kLogVariable);
  if (path.empty()) return;
  auto file = std::make_unique<CWinPFile>(path, FileMode::Write);
  if (file->GetError() == kFileOk) file_ = std::move(file);
}

void ReallocLog::Write(std::string_view text) {
  if (!file_ || text.empty()) return;
  uint32_t written = 0;
  file_->Write(text.data(), static_cast<uint32_t>(text.size()), &written);
}

void ReallocLog::Print(const char* format, ...) {
  if (!file_) return;
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    Write(text);
  }
  va_end(again);
}

void ReallocLog::PrintAllocationReport(const std::vector<DomainRecord>& records, bool patched) {
  if (!file_ || records.empty()) return;
  ReportPrinter printer(*this, patched);
  printer.PrintFileTable(records);
  printer.PrintAddresses(records);
}

void ReallocLog::PrintResult(const Result& result) {
  Write("\nresult:\n");
  if (result.code == kOk) {
    Write("  succeeded.\n\n");
    return;
  }
  Print("  error code: %d\n", result.code);
  if (result.flags & Result::kFileNameValid) {
    Print("  filename: %s\n", ToUtf8(result.file_name).c_str());
  }
  if (result.flags & Result::kDomainValid) {
    if (result.domain == Result::Domain::VideoManager) {
      Write("  domain: VMG\n");
    } else {
      Print("  domain: VTS#%u\n", unsigned{result.title_set});
      if (result.flags & Result::kVobValid) Print("  VTSTT_VOBS_file: %u\n", unsigned{result.vob});
    }
  }
  Write("\n");
}

}  // namespace vorx::dvd_patch
