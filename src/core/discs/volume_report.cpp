// The volume descriptors of ISO 9660 (ECMA-119, section 8).
#include <algorithm>
#include <array>
#include <optional>

#include "core/discs/disc_report.h"
#include "foundation/bytes/byte_view.h"
#include "platform/format.h"

namespace vorx {
namespace {

constexpr int32_t kSystemAreaBlocks = 16;
constexpr uint8_t kPrimaryType = 1;
constexpr uint8_t kTerminatorType = 255;

using Sector = std::array<uint8_t, 2352>;  // room for a block however the drive is set to read

enum class Shape { Version, Text, Little16, Little32, Big32, Date };

struct Field {
  const char* label;
  size_t offset;
  Shape shape;
  size_t size = 0;  // of a text
};

constexpr Field kPrimaryFields[] = {
    {"Volume Descriptor Version: ", 6, Shape::Version},
    {"System Identifier: ", 8, Shape::Text, 32},
    {"Volume Identifier: ", 40, Shape::Text, 32},
    {"Volume Space Size:      ", 80, Shape::Little32},
    {"Volume Set Size:        ", 120, Shape::Little16},
    {"Volume Sequence Number: ", 124, Shape::Little16},
    {"Logical Block Size:     ", 128, Shape::Little16},
    {"Path Table Size:        ", 132, Shape::Little32},
    {"Location of Occurrence of Type L Path Table:          ", 140, Shape::Little32},
    {"Location of Optional Occurrence of Type L Path Table: ", 144, Shape::Little32},
    {"Location of Occurrence of Type M Path Table:          ", 148, Shape::Big32},
    {"Location of Optional Occurrence of Type M Path Table: ", 152, Shape::Big32},
    {"Volume Set Identifier:         ", 190, Shape::Text, 128},
    {"Publisher Identifier:          ", 318, Shape::Text, 128},
    {"Data Preparer Identifier:      ", 446, Shape::Text, 128},
    {"Application  Identifier:       ", 574, Shape::Text, 128},
    {"Copyright File Identifier:     ", 702, Shape::Text, 37},
    {"Abstract File Identifier:      ", 739, Shape::Text, 37},
    {"Bibliographic File Identifier: ", 776, Shape::Text, 37},
    {"Creation date/time:         ", 813, Shape::Date},
    {"Modification date/time:     ", 830, Shape::Date},
    {"Expiration date/time:       ", 847, Shape::Date},
    {"Volume Effective date/time: ", 864, Shape::Date},
    {"File Structure Version: ", 881, Shape::Version},
};

// "YYYYMMDDhhmmsscc" and the zone in quarters of an hour.
std::u16string FormatDate(ByteView date) {
  std::string digits(date.Text(0, 16));
  std::ranges::replace(digits, '\0', ' ');  // which would end the report for a reader in C
  const auto part = [&](size_t at, size_t size = 2) { return digits.substr(at, size); };
  const int zone = static_cast<int8_t>(date.U8(16));
  return FormatStringW(
      u" Date: %s.%s.%s  Time: %s:%s:%s,%s  offset GMT: %d:%02d   [dd.mm.yyyy hh:mm:ss,ss]",
      part(6), part(4), part(0, 4), part(8), part(10), part(12), part(14), zone / 4, zone % 4 * 15);
}

std::u16string FormatField(ByteView sector, const Field& field) {
  const ByteView value = sector.Sub(field.offset);
  switch (field.shape) {
    case Shape::Version:
      return FormatStringW(u"%d (%s)", value.U8(0),
                           value.U8(0) == 1 ? "International Standard ISO 9660" : "Unknown");
    case Shape::Text: return FormatStringW(u"[%s]", std::string(value.Text(0, field.size)).c_str());
    case Shape::Little16: return FormatStringW(u"%d", value.Le16(0));
    case Shape::Little32: return FormatStringW(u"%d", value.Le32(0));
    case Shape::Big32: return FormatStringW(u"%d", value.Be32(0));
    case Shape::Date: return FormatDate(value);
  }
  return {};
}

void AppendPrimaryDescriptor(std::u16string& text, ByteView sector) {
  text +=
      u"---------- Primary Volume Descriptor ---------\n\n"
      u"Volume Descriptor Type: 1\nStandard Identifier: CD001\n";
  for (const Field& field : kPrimaryFields) {
    text += FormatStringW(u"%s%s\n", field.label, FormatField(sector, field));
  }
}

const char16_t* LineOf(uint8_t type) {
  switch (type) {
    case 0: return u" - Boot Record\n";
    case kPrimaryType: return u" - Primary Volume Descriptor\n";
    case 2: return u" - Supplementary Volume Descriptor\n";
    case 3: return u" - Volume Partition Descriptor\n";
    case kTerminatorType: return u" - Volume Descriptor Set Terminator\n";
    default: return u"";
  }
}

std::optional<Sector> ReadDescriptor(CDRDriver& driver, int32_t block) {
  Sector sector{};
  const bool read = driver.ReadSectors(sector.data(), block, 1) == DriveError::Ok;
  return read && ByteView(sector).Text(1, 5) == "CD001" ? std::optional(sector) : std::nullopt;
}

}  // namespace

void AppendVolumeDescriptors(std::u16string& text, CDRDriver& driver, int32_t track_index) {
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/true);
  if (disc == nullptr || track_index < 0 || track_index >= disc->GetTrackCount()) return;
  const int64_t start = disc->GetTrackStart(track_index);
  const int64_t end = std::min<int64_t>(start + disc->GetTrackLength(track_index), INT32_MAX);
  if (end <= start || disc->GetTrackMode(track_index) == TRM_ILLEGAL_MODE) return;

  text += FormatStringW(u"---------- Volume Descriptor(s) available for track %d ---------\n\n",
                        track_index + 1);
  std::optional<Sector> primary;
  for (int64_t block = start + kSystemAreaBlocks; block < end; ++block) {
    const std::optional<Sector> sector = ReadDescriptor(driver, static_cast<int32_t>(block));
    if (!sector) break;
    text += LineOf(sector->front());
    if (sector->front() == kPrimaryType) primary = sector;
    if (sector->front() == kTerminatorType) break;
  }
  text += u'\n';
  if (primary) AppendPrimaryDescriptor(text, *primary);
}

}  // namespace vorx
