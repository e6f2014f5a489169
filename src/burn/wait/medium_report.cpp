/*
 * Turns a drive's answers about its disc into text for the log. DescribeMedium() waits for the
 * drive, asks for the current profile and looks it up in kProfiles: a DVD or BD found there gets
 * its name and, where the row has a parser, its maker data, while a profile without a row is
 * described as a CD from its lead-in and ATIP. The pieces bring their own separators and line
 * breaks, as they are joined behind a line the caller has begun. DescribeRewritableCd() works
 * apart from this and fills whole lines.
 */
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
using mmc::DiscStructure;

// The manufacturer comes in two fields, shown in separate brackets. Text fields are cut at their
// terminator here and in the two functions below, so what follows it stays out of the log.
std::u16string DescribeMinusMaker(ByteView data) {
  const mmc::DvdMinusMaker maker = mmc::ParseDvdMinusMaker(data);
  return FormatStringW(
      u"\n Disc Manufacturer ID: <%s> <%s>\n Disc Application Code: %d, Disc Physical Code: %d\n",
      UpToTerminator(maker.manufacturer_first), UpToTerminator(maker.manufacturer_second),
      maker.application_code, maker.physical_code);
}

std::u16string DescribeRamMaker(ByteView data) {
  const mmc::DvdRamMaker maker = mmc::ParseDvdRamMaker(data);
  return FormatStringW(
      u"\n Disc Manufacturer's Name: <%s>\n Disc Manufacturer's Supplementary Information: <%s>\n",
      UpToTerminator(maker.name), UpToTerminator(maker.supplementary));
}

std::u16string DescribePlusMaker(ByteView data) {
  const mmc::DvdPlusMaker maker = mmc::ParseDvdPlusMaker(data);
  return FormatStringW(
      u"\n Disc Manufacturer ID: <%s>, Media Type ID: <%s>, Product revision number: %d\n Disc "
      u"Application Code: %d, Extended Information Indicators: %d\n",
      UpToTerminator(maker.manufacturer), UpToTerminator(maker.media_type), maker.revision,
      maker.application_code, maker.extended_information);
}

// A row ties a profile to the structure that holds its maker data and to the function that parses
// it. The two must fit together, since the answer goes straight from one to the other.
struct Profile {
  mmc::Profile number;
  std::u16string_view name;
  DiscStructure maker_structure = DiscStructure::Physical;
  // Null means that the name is all that gets reported; maker_structure is then not used.
  std::u16string (*describe_maker)(ByteView) = nullptr;
};

// Searched for an equal number, so the order of the rows is free while the numbers differ. Both
// DVD-RW rows share a name, as do both DVD-R Dual Layer rows, so the log does not tell them apart.
// A new DVD or BD kind needs a row, or it is described as a CD.
constexpr Profile kProfiles[] = {
    {mmc::Profile::DvdRom, u"DVD-ROM"},
    {mmc::Profile::DvdR, u"DVD-R", DiscStructure::PreRecorded, DescribeMinusMaker},
    {mmc::Profile::DvdRam, u"DVD-RAM", DiscStructure::Physical, DescribeRamMaker},
    {mmc::Profile::DvdRwOverwrite, u"DVD-RW", DiscStructure::PreRecorded, DescribeMinusMaker},
    {mmc::Profile::DvdRwSequential, u"DVD-RW", DiscStructure::PreRecorded, DescribeMinusMaker},
    {mmc::Profile::DvdRDualLayer, u"DVD-R Dual Layer", DiscStructure::PreRecorded,
     DescribeMinusMaker},
    {mmc::Profile::DvdRLayerJump, u"DVD-R Dual Layer", DiscStructure::PreRecorded,
     DescribeMinusMaker},
    {mmc::Profile::DvdRwDualLayer, u"DVD-RW9"},
    {mmc::Profile::DvdPlusRw, u"DVD+RW", DiscStructure::Physical, DescribePlusMaker},
    {mmc::Profile::DvdPlusR, u"DVD+R", DiscStructure::Physical, DescribePlusMaker},
    {mmc::Profile::DvdPlusRwDualLayer, u"DVD+RW DL", DiscStructure::Physical, DescribePlusMaker},
    {mmc::Profile::DvdPlusRDualLayer, u"DVD+R DL", DiscStructure::Physical, DescribePlusMaker},
    {mmc::Profile::BdRom, u"BD-ROM"},
    {mmc::Profile::BdR, u"BD-R (seq)"},
    {mmc::Profile::BdRRandom, u"BD-R (rand)"},
    {mmc::Profile::BdRe, u"BD-RE"},
};

std::u16string DescribeProfile(CDRDriver& driver, const Profile& profile) {
  std::u16string text = FormatStringW(u", Media type: %s", profile.name);
  mmc::DiscStructureAnswer answer;
  // Without a parser the drive is not asked for a structure. If the read fails, the text ends
  // after the name.
  if (profile.describe_maker &&
      driver.ReadDiscStructure({ToNumber(profile.maker_structure)}, answer) == DriveError::Ok) {
    text += profile.describe_maker(answer.data);
  }
  return text;
}

std::u16string DescribeCdMaker(CDRDriver& driver) {
  std::array<uint8_t, 4> start{};
  if (driver.ReadLeadInStart(start) != DriveError::Ok) return u";\n   CD type reading failed";
  // The bytes are printed in decimal with at least two digits: 97, 5, 0, 0 gives "97 05 00 00".
  std::u16string text = FormatStringW(u";\n   CDR%s code: %02d %02d %02d %02d",
                                      HasDiscFlag(driver, disc_flag::kRewritable) ? u"W" : u"",
                                      start[0], start[1], start[2], start[3]);
  const int32_t lookup = GetVorxAPI().settings().manufacturer_code;
  // With other values of the setting the text ends after the code. With 0 or 1 the vendor is
  // looked up, and a miss is stated in the text.
  if (lookup != 0 && lookup != 1) return text;
  const std::optional<std::string_view> maker = LookupAtipVendor(start);
  return text +
         (maker ? FormatStringW(u"; OSJ entry from: %s", *maker) : u"; CD manufacturer unknown");
}

std::u16string DescribeAtip(CDRDriver& driver) {
  mmc::Atip atip;
  if (driver.ReadATIP(atip) != DriveError::Ok) return u" ?\n";
  const auto group = [](std::u16string_view format, const mmc::Atip::Group& bytes) {
    return FormatStringW(format, bytes[0], bytes[1], bytes[2]);
  };
  // Both forms print the same three bytes: 97, 5, 10 gives "61 05 0A" here and "97:05.10" as a
  // time.
  const auto hex = [&](const mmc::Atip::Group& bytes) { return group(u"%02X %02X %02X", bytes); };
  const auto time = [&](const mmc::Atip::Group& bytes) { return group(u"%d:%02d.%02d", bytes); };
  // The pointers let additional() pick a group by index. It counts from 0 while the printed labels
  // count from 1, so additional(2) fills label 3.
  const mmc::Atip::Group* additionals[] = {&atip.additional1, &atip.additional2, &atip.additional3};
  const auto additional = [&](int i) {
    // An invalid group is still printed, with a mark behind it, so its raw bytes can be read in
    // the log.
    return hex(*additionals[i]) + (atip.is_valid(i) ? u"" : u" (invalid)");
  };

  std::u16string text =
      FormatStringW(u"\n     Special    Info [hex] 1: %s, 2: %s (LI %s), 3: %s (LO %s)\n",
                    hex(atip.special1), hex(atip.lead_in_start), time(atip.lead_in_start),
                    hex(atip.last_lead_out_start), time(atip.last_lead_out_start));
  // This group is optional; without it the whole line is left out.
  if (atip.special4)
    text += FormatStringW(u"     Special    Info [hex] 4: %s\n", hex(*atip.special4));
  return text + FormatStringW(u"     Additional Info [hex] 1: %s, 2: %s, 3: %s\n", additional(0),
                              additional(1), additional(2));
}

}  // namespace

std::u16string DescribeMedium(CDRDriver& driver) {
  // Stands before the first question to the drive, so its scope covers them all.
  const ScopedErrorRollback quiet;
  // A missing disc ends the report. After another failure the questions below are still put, and
  // the text holds what the drive does answer.
  if (IsNoMedium(driver.WaitUnitReady(kReadyTimeout))) return u"\n Medium not present";
  mmc::Profile number = mmc::Profile::None;
  // The result is not checked: while number stays None, no row matches and the CD branch is taken.
  driver.GetCurrentProfile(number);
  const auto* profile = std::ranges::find(kProfiles, number, &Profile::number);
  if (profile != std::end(kProfiles)) return DescribeProfile(driver, *profile);
  return DescribeCdMaker(driver) + u"\n   ATIP Data:" + DescribeAtip(driver);
}

std::u16string DescribeRewritableCd(CDRDriver& driver) {
  // Indexed by cd_rw_kind, so the order of the names must follow its numbers.
  static constexpr std::u16string_view kKinds[] = {
      u"CD-RW Standard", u"CD-RW High Speed", u"CD-RW Ultra Speed 24X", u"CD-RW Ultra Speed 32X"};
  RewritableInfo info;
  if (driver.GetRewritableInfo(info) != DriveError::Ok) return {};
  // As an unsigned index it needs one comparison: 0 to 3 pick a name, while 4 and above, or a
  // negative value that has wrapped to a huge one, give "Unknown".
  const auto kind = static_cast<size_t>(info.cd_rw_kind);
  return FormatStringW(
      u"Medium type in the drive: %s\nLowest/Highest CLV write speed:         %dx/%dx\nRecorder "
      u"min/max supported write speed: %dx/%dx\n",
      kind < std::size(kKinds) ? kKinds[kind] : u"Unknown", info.lowest_speed, info.highest_speed,
      info.recorder_min_speed, info.recorder_max_speed);
}

}  // namespace vorx
