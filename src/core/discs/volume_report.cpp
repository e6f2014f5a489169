// The volume descriptors of ISO 9660, as a report shows them.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/discs/disc_report.h"
#include "formats/iso9660/volume_descriptor.h"
#include "platform/format.h"

namespace vorx {
namespace {

using iso9660::DescriptorType;
using iso9660::RecordedDescriptor;
using iso9660::VolumeDescriptor;

using Sector = std::array<uint8_t, 2352>;  // room for a block however the drive is set to read

constexpr uint8_t kStandardVersion = 1;

std::u16string FormatVersion(uint8_t version) {
  return FormatStringW(u"%d (%s)", version,
                       version == kStandardVersion ? "International Standard ISO 9660" : "Unknown");
}

// Up to the first zero, which would end the report for a reader in C.
std::u16string FormatText(std::string_view text) {
  // The copy supplies the closing zero that c_str needs, which a string_view does not promise.
  return FormatStringW(u"[%s]", std::string(text).c_str());
}

// Cuts the digits yyyymmddhhmmsscc into fields and reads the zone as quarter hours. For example,
// 2024031509300550 with zone 4 gives 15.03.2024, 09:30:05,50 and an offset of 1:00; zone 22 gives
// 5:30.
std::u16string FormatDate(iso9660::RecordedLongTime date) {
  std::string digits(date.digits);
  // Makes sure that every field below starts inside the string, since substr throws when its start
  // lies past the end.
  digits.resize(16);
  // Turns zero bytes, recorded ones and those added by the padding, into spaces. A date that was
  // never set then shows blank fields and the columns keep their width.
  std::ranges::replace(digits, '\0', ' ');
  const auto part = [&](size_t at, size_t size = 2) { return digits.substr(at, size); };
  const int zone = date.zone;
  return FormatStringW(
      u" Date: %s.%s.%s  Time: %s:%s:%s,%s  offset GMT: %d:%02d   [dd.mm.yyyy hh:mm:ss,ss]",
      part(6), part(4), part(0, 4), part(8), part(10), part(12), part(14), zone / 4, zone % 4 * 15);
}

template <typename Number>
std::u16string FormatNumber(Number number) {
  return FormatStringW(u"%d", number);
}

// Formats every value into a table first and then prints the rows in table order. The labels carry
// their own padding, so that values within a group line up.
void AppendPrimaryDescriptor(std::u16string& text, const RecordedDescriptor& d) {
  using enum VolumeDescriptor::Text;
  using enum VolumeDescriptor::Date;
  const std::pair<const char*, std::u16string> lines[] = {
      {"Volume Descriptor Version: ", FormatVersion(d.version)},
      {"System Identifier: ", FormatText(d.texts[kSystem])},
      {"Volume Identifier: ", FormatText(d.texts[kVolumeName])},
      {"Volume Space Size:      ", FormatNumber(d.volume_blocks)},
      {"Volume Set Size:        ", FormatNumber(d.volume_set_size)},
      {"Volume Sequence Number: ", FormatNumber(d.volume_number)},
      {"Logical Block Size:     ", FormatNumber(d.block_size)},
      {"Path Table Size:        ", FormatNumber(d.path_table_size)},
      {"Location of Occurrence of Type L Path Table:          ",
       FormatNumber(d.little_endian_path_tables[0])},
      {"Location of Optional Occurrence of Type L Path Table: ",
       FormatNumber(d.little_endian_path_tables[1])},
      {"Location of Occurrence of Type M Path Table:          ",
       FormatNumber(d.big_endian_path_tables[0])},
      {"Location of Optional Occurrence of Type M Path Table: ",
       FormatNumber(d.big_endian_path_tables[1])},
      {"Volume Set Identifier:         ", FormatText(d.texts[kVolumeSet])},
      {"Publisher Identifier:          ", FormatText(d.texts[kPublisher])},
      {"Data Preparer Identifier:      ", FormatText(d.texts[kPreparer])},
      {"Application  Identifier:       ", FormatText(d.texts[kApplication])},
      {"Copyright File Identifier:     ", FormatText(d.texts[kCopyrightFile])},
      {"Abstract File Identifier:      ", FormatText(d.texts[kAbstractFile])},
      {"Bibliographic File Identifier: ", FormatText(d.texts[kBibliographicFile])},
      {"Creation date/time:         ", FormatDate(d.dates[kCreated])},
      {"Modification date/time:     ", FormatDate(d.dates[kModified])},
      {"Expiration date/time:       ", FormatDate(d.dates[kExpires])},
      {"Volume Effective date/time: ", FormatDate(d.dates[kEffective])},
      {"File Structure Version: ", FormatVersion(d.structure_version)},
  };
  // Type and identifier are written as constants, because the caller passes only a descriptor
  // whose type is Primary.
  text +=
      u"---------- Primary Volume Descriptor ---------\n\n"
      u"Volume Descriptor Type: 1\nStandard Identifier: CD001\n";
  for (const auto& [label, value] : lines) text += FormatStringW(u"%s%s\n", label, value);
}

// A type without a name yields an empty string, so the walk over the descriptors passes it without
// a line.
const char16_t* LineOf(DescriptorType type) {
  switch (type) {
    case DescriptorType::BootRecord: return u" - Boot Record\n";
    case DescriptorType::Primary: return u" - Primary Volume Descriptor\n";
    case DescriptorType::Supplementary: return u" - Supplementary Volume Descriptor\n";
    case DescriptorType::VolumePartition: return u" - Volume Partition Descriptor\n";
    case DescriptorType::Terminator: return u" - Volume Descriptor Set Terminator\n";
    default: return u"";
  }
}

// Gives nothing both for a block that cannot be read and for one that is no descriptor; the caller
// treats either as the end of the set. The buffer is looked at only after a successful read.
std::optional<Sector> ReadDescriptor(CDRDriver& driver, int32_t block) {
  Sector sector{};
  const bool read = driver.ReadSectors(sector.data(), block, 1) == DriveError::Ok;
  return read && iso9660::GetDescriptorType(sector) ? std::optional(sector) : std::nullopt;
}

}  // namespace

// Lists the descriptors in the order they are recorded, then prints the primary one in full. The
// index counts from 0, and one outside the track list adds nothing.
void AppendVolumeDescriptors(std::u16string& text, CDRDriver& driver, int32_t track_index) {
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/true);
  if (disc == nullptr || track_index < 0 || track_index >= disc->GetTrackCount()) return;
  const int64_t start = disc->GetTrackStart(track_index);
  // Added in 64 bits, so a start and length that are large together cannot overflow. The cap at
  // INT32_MAX makes the cast of each block number in the loop below lossless.
  const int64_t end = std::min<int64_t>(start + disc->GetTrackLength(track_index), INT32_MAX);
  // An empty track or one of illegal mode is left before the heading is written.
  if (end <= start || disc->GetTrackMode(track_index) == TRM_ILLEGAL_MODE) return;

  text += FormatStringW(u"---------- Volume Descriptor(s) available for track %d ---------\n\n",
                        track_index + 1);
  // Kept until the walk is over, so that the details follow the complete list. If several primary
  // descriptors are found, the last one is printed.
  std::optional<Sector> primary;
  // The set begins after the system area, which ISO 9660 fixes at 16 blocks: a track starting at 0
  // is read from block 16. A track too short for that gets the heading and no entries.
  for (int64_t block = start + iso9660::kSystemAreaBlocks; block < end; ++block) {
    const std::optional<Sector> sector = ReadDescriptor(driver, static_cast<int32_t>(block));
    if (!sector) break;
    // ReadDescriptor returns only sectors for which this type exists, so the value is there to
    // take.
    const DescriptorType type = *iso9660::GetDescriptorType(*sector);
    text += LineOf(type);
    if (type == DescriptorType::Primary) primary = sector;
    // Tested after the line is added, so the terminator itself is listed. Without one, the walk
    // ends at the first block that is no descriptor or at the end of the track.
    if (type == DescriptorType::Terminator) break;
  }
  text += u'\n';
  if (primary) AppendPrimaryDescriptor(text, *RecordedDescriptor::Parse(*primary));
}

}  // namespace vorx
