/*
 * Writes plain text about the disc in a drive, appending to a string that the caller owns.
 * AppendDiscReport queries the drive for one section after another, with the ISRCs last and only
 * on request, while AppendTrackSummary takes a CTrackInfo that the caller has already obtained.
 * The lead-in and ISRC sections make their first query before writing a heading, so a drive that
 * does not answer leaves no empty section behind. The helpers above them each format one entry,
 * track or session.
 */
#include "core/discs/disc_report.h"

#include <algorithm>
#include <array>
#include <span>

#include "foundation/bytes/byte_view.h"
#include "platform/format.h"

namespace vorx {
namespace {

struct FlagName {
  int32_t flag;
  const char* name;
};

// Joins the names in table order, not bit order, with no separator of its own, so each table puts
// a slash or space into its names. Bits without an entry add nothing.
std::string NameFlags(int32_t flags, std::span<const FlagName> names) {
  std::string text;
  for (const FlagName& entry : names) text += flags & entry.flag ? entry.name : "";
  return text;
}

// Prints the bytes of each time twice, in hex and as decimal numbers: 61 22 17 in hex is followed
// by ( 97:34.23).
std::u16string DescribeSubChannelEntry(const mmc::QEntry& entry) {
  const auto hex = [](const mmc::Msf& time) {
    return FormatStringW(u"%02X   %02X   %02X", time[0], time[1], time[2]);
  };
  const auto time = [](const mmc::Msf& time) {
    return FormatStringW(u"(%3d:%02d.%02d)", time[0], time[1], time[2]);
  };
  const uint8_t point = entry.point;
  // In this entry the first three bytes hold no time, so they appear in hex only and dashes stand
  // in for the decimal form.
  const bool timeless = point == ToNumber(mmc::QPoint::RecordingPower);
  const std::u16string first_time = timeless ? u"( --:--.--)     " : time(entry.time);
  return FormatStringW(u" %02X  %X%X  %02X    %02X (%03d)    %s %s   %02X    %s  %s\n",
                       entry.session, entry.adr, entry.control, entry.track, point, point,
                       hex(entry.time), first_time, entry.zero, hex(entry.point_time),
                       time(entry.point_time));
}

void AppendIsrcs(std::u16string& text, CDRDriver& driver) {
  constexpr size_t kIsrcLength = 12;
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/true);
  if (disc == nullptr) return;
  text += u"\n----- ISRC Disc Info  -----\n\n";
  for (int32_t index = 0; index < disc->GetTrackCount(); ++index) {
    const TRACKMODE mode = disc->GetTrackMode(index);
    if (mode != TRM_AUDIO_NOPRE && mode != TRM_AUDIO_PRE) continue;
    const int32_t number = disc->GetTrackNumber(index);
    std::string isrc;
    if (driver.ReadIsrc(number, isrc) != DriveError::Ok) continue;
    // Gives every track the same twelve hex columns. A shorter code is padded with zero bytes,
    // which end the text between the angle brackets but still show up as 00 in hex.
    isrc.resize(kIsrcLength);
    text += FormatStringW(u" Track: %3d    ISRC: <%s> ", number, isrc.c_str());
    // Reading each char as uint8_t keeps bytes from 80h up from being sign-extended in the hex
    // output.
    for (const uint8_t byte : isrc) text += FormatStringW(u"%02X ", byte);
    text += u"hex\n";
  }
}

const char* NameOf(SessionStatus status) {
  switch (status) {
    case SessionStatus::NoInfo: return "no info";
    case SessionStatus::Closed: return "session closed";
    case SessionStatus::Open: return "session open";
    case SessionStatus::Faked: return "session info faked";
  }
  return "?";
}

void AppendSessionStates(std::u16string& text, const CTrackInfo& disc) {
  text += u"\n--- Session state ---\n";
  for (int32_t index = 0; index < disc.GetTrackCount(); ++index) {
    const int32_t session = disc.GetTrackSession(index);
    // Writes one line per session, at its first track. This relies on the tracks of a session
    // being neighbours in the list.
    if (index > 0 && session == disc.GetTrackSession(index - 1)) continue;
    // Session numbers count from 1 but GetSessionStatus counts from 0, so tracks in sessions 1, 1,
    // 2 ask for states 0 and 1.
    text += FormatStringW(u" %2d  %s\n", session, NameOf(disc.GetSessionStatus(session - 1)));
  }
}

// Counts 2 KB to a block and drops fractions: 511 blocks give 1022KB, 512 give 1MB and 1000 still
// give 1MB. The 64-bit type keeps the doubling from overflowing.
std::u16string FormatAmount(int64_t blocks) {
  const int64_t kilobytes = blocks * 2;
  return kilobytes / 1024 != 0 ? FormatStringW(u"%dMB", kilobytes / 1024)
                               : FormatStringW(u"%dKB", kilobytes);
}

std::u16string DescribeTrack(const CTrackInfo& disc, int32_t index) {
  constexpr FlagName kNames[] = {
      {CTrackInfo::kCopy, "copy/"},
      {CTrackInfo::kDamaged, "damage/"},
      {CTrackInfo::kFixedPackets, "fixed packed/"},
      {CTrackInfo::kIncremental, "packed inc/"},
      {CTrackInfo::kBlank, "blank/"},
      {CTrackInfo::kReserved, "reserved/"},
      {CTrackInfo::kOpen, "open/"},
      {CTrackInfo::kLayerJump, "LJR"},
  };
  const int32_t start = disc.GetTrackStart(index);
  const int32_t size = disc.GetTrackLength(index);
  const int32_t next = disc.GetTrackNextWritable(index);
  const uint8_t flags = disc.GetTrackInfoFlags(index);
  // A next writable address of -1 or 0 counts as none, and the whole track is then taken as used.
  // Otherwise, with start 1000, next 1600 and size 5000, 600 blocks are used and the line ends in
  // "1MB of 9MB".
  const int64_t used = next != -1 && next != 0 ? int64_t{next} - start : size;
  return FormatStringW(u"  %2d/%2d  %08d  %08d  %08d  %02Xh (%s) %s of %s\n",
                       disc.GetTrackNumber(index), disc.GetTrackSession(index), start, size, next,
                       flags, NameFlags(flags, kNames), FormatAmount(used), FormatAmount(size));
}

}  // namespace

void AppendDiscReport(std::u16string& text, CDRDriver& driver, bool with_isrc) {
  AppendDiscStructures(text, driver);
  AppendLeadInSubChannel(text, driver);
  AppendAtip(text, driver);
  if (with_isrc) AppendIsrcs(text, driver);
}

void AppendLeadInSubChannel(std::u16string& text, CDRDriver& driver) {
  mmc::FullToc toc;
  if (driver.ReadFullToc(toc) != DriveError::Ok || toc.entries.empty()) return;

  // The column titles are spaced by hand to match the format in DescribeSubChannelEntry, so a
  // change to one needs the other.
  text +=
      u"----- Q subcode data in Lead In [hex (dec)] -----\n\n Ses Adr\n"
      u" No  Ctr TNO Point       Min  Sec  Frm               Zero  PMin PSec PFrm\n\n";
  for (const mmc::QEntry& entry : toc.entries) text += DescribeSubChannelEntry(entry);
  text += u'\n';
}

void AppendTrackSummary(std::u16string& text, const CTrackInfo* disc) {
  constexpr FlagName kNames[] = {
      {disc_flag::kEmpty, " empty"},
      {disc_flag::kWritable, " writable"},
      {disc_flag::kRewritable, " re-writable"},
      {disc_flag::kFixed, " fixed"},
      {disc_flag::kPressed, " silver"},
      {disc_flag::kNoDisc, " no"},
  };
  if (disc == nullptr) return;
  const int32_t flags = disc->GetDiscFlags();
  text += FormatStringW(u"Sessions %d, Tracks %d\nDisc State %s disc (%Xh)\n",
                        disc->GetSessionCount(), disc->GetTrackCount(),
                        flags != 0 ? NameFlags(flags, kNames) : std::string("unknown"), flags);
  // Without tracks the session section is dropped, but the track heading below is still written.
  if (disc->GetTrackCount() > 0) AppendSessionStates(text, *disc);
  text += u"\n--- Track Info ---\n Trk/Ses    Start      Size       NWA  TrkFlags\n";
  for (int32_t index = 0; index < disc->GetTrackCount(); ++index)
    text += DescribeTrack(*disc, index);
}

}  // namespace vorx
