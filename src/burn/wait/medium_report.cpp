#include "burn/wait/medium_report.h"

#include <array>

#include "burn/recorder_queries.h"
#include "core/api/vorx_api.h"
#include "core/devices/atip_vendors.h"
#include "foundation/bytes/byte_view.h"
#include "platform/format.h"
#include "support/errors/error_list.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr int32_t kReadyTimeout = 10000;
constexpr uint8_t kPhysicalFormatStructure = 0x00;
constexpr uint8_t kPreRecordedStructure = 0x0E;

// Offsets in these three count from the start of READ DISC STRUCTURE's answer.
std::u16string DescribeMinusMaker(ByteView data) {
  return FormatStringW(
      u"\n Disc Manufacturer ID: <%s> <%s>\n Disc Application Code: %d, Disc Physical Code: %d\n",
      UpToTerminator(data.Text(21, 6)), UpToTerminator(data.Text(29, 6)), data.U8(5), data.U8(6));
}

std::u16string DescribeRamMaker(ByteView data) {
  return FormatStringW(
      u"\n Disc Manufacturer's Name: <%s>\n Disc Manufacturer's Supplementary Information: <%s>\n",
      UpToTerminator(data.Text(553, 48)), UpToTerminator(data.Text(601, 16)));
}

std::u16string DescribePlusMaker(ByteView data) {
  return FormatStringW(
      u"\n Disc Manufacturer ID: <%s>, Media Type ID: <%s>, Product revision number: %d\n Disc "
      u"Application Code: %d, Extended Information Indicators: %d\n",
      UpToTerminator(data.Text(23, 8)), UpToTerminator(data.Text(31, 3)), data.U8(34), data.U8(21),
      data.U8(22));
}

struct Profile {
  uint32_t number;  // MMC's
  std::u16string_view name;
  uint8_t maker_structure = 0;
  std::u16string (*describe_maker)(ByteView) = nullptr;
};

constexpr Profile kProfiles[] = {
    {0x10, u"DVD-ROM"},
    {0x11, u"DVD-R", kPreRecordedStructure, DescribeMinusMaker},
    {0x12, u"DVD-RAM", kPhysicalFormatStructure, DescribeRamMaker},
    {0x13, u"DVD-RW", kPreRecordedStructure, DescribeMinusMaker},
    {0x14, u"DVD-RW", kPreRecordedStructure, DescribeMinusMaker},
    {0x15, u"DVD-R Dual Layer", kPreRecordedStructure, DescribeMinusMaker},
    {0x16, u"DVD-R Dual Layer", kPreRecordedStructure, DescribeMinusMaker},
    {0x17, u"DVD-RW9"},
    {0x1A, u"DVD+RW", kPhysicalFormatStructure, DescribePlusMaker},
    {0x1B, u"DVD+R", kPhysicalFormatStructure, DescribePlusMaker},
    {0x2A, u"DVD+RW DL", kPhysicalFormatStructure, DescribePlusMaker},
    {0x2B, u"DVD+R DL", kPhysicalFormatStructure, DescribePlusMaker},
    {0x40, u"BD-ROM"},
    {0x41, u"BD-R (seq)"},
    {0x42, u"BD-R (rand)"},
    {0x43, u"BD-RE"},
};

std::u16string DescribeProfile(CDRDriver& driver, const Profile& profile) {
  std::u16string text = FormatStringW(u", Media type: %s", profile.name);
  std::array<uint8_t, 2052> data{};
  if (profile.describe_maker &&
      driver.ReadDiscStructure({profile.maker_structure}, data) == DriveError::Ok) {
    text += profile.describe_maker(data);
  }
  return text;
}

std::u16string DescribeCdMaker(CDRDriver& driver) {
  std::array<uint8_t, 4> start{};
  if (driver.ReadLeadInStart(start) != DriveError::Ok) return u";\n   CD type reading failed";
  std::u16string text = FormatStringW(u";\n   CDR%s code: %02d %02d %02d %02d",
                                      HasDiscFlag(driver, disc_flag::kRewritable) ? u"W" : u"",
                                      start[0], start[1], start[2], start[3]);
  const int32_t lookup = GetVorxAPI().settings().manufacturer_code;
  if (lookup != 0 && lookup != 1) return text;
  const std::optional<std::string_view> maker = LookupAtipVendor(start);
  return text +
         (maker ? FormatStringW(u"; OSJ entry from: %s", *maker) : u"; CD manufacturer unknown");
}

// The ATIP descriptor of READ TOC/PMA/ATIP: groups of three bytes, four bytes apart.
std::u16string DescribeAtip(CDRDriver& driver) {
  constexpr size_t kSpecial[] = {4, 8, 12, 28};
  constexpr size_t kAdditional[] = {16, 20, 24};
  constexpr size_t kValidityByte = 6;
  constexpr uint16_t kLengthWithFourthGroup = 30;

  std::array<uint8_t, 32> atip{};
  if (driver.ReadATIP(atip) != DriveError::Ok) return u" ?\n";
  const auto group = [&](std::u16string_view format, size_t at) {
    return FormatStringW(format, atip[at], atip[at + 1], atip[at + 2]);
  };
  const auto hex = [&](size_t at) { return group(u"%02X %02X %02X", at); };
  const auto time = [&](size_t at) { return group(u"%d:%02d.%02d", at); };
  const auto additional = [&](size_t i) {
    return hex(kAdditional[i]) + (atip[kValidityByte] & (4 >> i) ? u"" : u" (invalid)");
  };

  std::u16string text = FormatStringW(
      u"\n     Special    Info [hex] 1: %s, 2: %s (LI %s), 3: %s (LO %s)\n", hex(kSpecial[0]),
      hex(kSpecial[1]), time(kSpecial[1]), hex(kSpecial[2]), time(kSpecial[2]));
  if (ReadBigEndian16(atip.data()) >= kLengthWithFourthGroup) {
    text += FormatStringW(u"     Special    Info [hex] 4: %s\n", hex(kSpecial[3]));
  }
  return text + FormatStringW(u"     Additional Info [hex] 1: %s, 2: %s, 3: %s\n", additional(0),
                              additional(1), additional(2));
}

}  // namespace

std::u16string DescribeMedium(CDRDriver& driver) {
  const ScopedErrorRollback quiet;
  if (IsNoMedium(driver.WaitUnitReady(kReadyTimeout))) return u"\n Medium not present";
  uint32_t number = 0;
  driver.GetCurrentProfile(number);
  const auto* profile = std::ranges::find(kProfiles, number, &Profile::number);
  if (profile != std::end(kProfiles)) return DescribeProfile(driver, *profile);
  return DescribeCdMaker(driver) + u"\n   ATIP Data:" + DescribeAtip(driver);
}

std::u16string DescribeRewritableCd(CDRDriver& driver) {
  static constexpr std::u16string_view kKinds[] = {
      u"CD-RW Standard", u"CD-RW High Speed", u"CD-RW Ultra Speed 24X", u"CD-RW Ultra Speed 32X"};
  RewritableInfo info;
  if (driver.GetRewritableInfo(info) != DriveError::Ok) return {};
  const auto kind = static_cast<size_t>(info.cd_rw_kind);
  return FormatStringW(
      u"Medium type in the drive: %s\nLowest/Highest CLV write speed:         %dx/%dx\nRecorder "
      u"min/max supported write speed: %dx/%dx\n",
      kind < std::size(kKinds) ? kKinds[kind] : u"Unknown", info.lowest_speed, info.highest_speed,
      info.recorder_min_speed, info.recorder_max_speed);
}

}  // namespace vorx
