// The cue sheet that the driver makes, judged by a CD reader that never saw it being made.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "modules/mmc/recording/cd_layout.h"
#include "tests/modules/mmc/audio_plans.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using Entry = cd::CueSheetEntry;

template <typename... Values>
std::string Format(const char* format, Values... values) {
  // Longer text is cut at 127 characters, which the short cue lines stay well below.
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Minutes, seconds and frames at 75 blocks a second: block 1225 gives 00:16:25. The reader's
// report shows the same block as 00:18:25, because it counts the 150 blocks in front of block 0
// too.
std::string CueTime(int32_t block) {
  return Format("%02d:%02d:%02d", block / 4500, block / 75 % 60, block % 75);
}

// The cue sheet as a CD image's cue file, whose file begins at block 0.
std::string CueFile(const std::vector<Entry>& sheet, std::string_view bin) {
  std::string cue = "FILE \"" + std::string(bin) + "\" BINARY\n";
  std::string catalog, isrc;
  uint8_t track = 0;
  for (size_t i = 0; i < sheet.size(); ++i) {
    const Entry& entry = sheet[i];
    if (!entry.is_position()) {
      // A catalog number or ISRC fills two entries in a row, so the second is consumed here and
      // must not be taken for an entry of its own.
      const std::string number = cd::TextOfEntries(entry, sheet[++i]).value_or("?");
      (entry.adr == Entry::kIsrc ? isrc : catalog) = number;
      continue;
    }
    if (entry.track == Entry::kLeadIn || entry.track == Entry::kLeadOut) continue;
    // The header belongs to a track's first entry only; its further entries just add index lines.
    // An ISRC read before it is used up here, so that it cannot reach the next track.
    if (entry.track != track) {
      track = entry.track;
      cue += Format("  TRACK %02d %s\n", track, entry.control & kData ? "MODE1/2352" : "AUDIO");
      if (!isrc.empty()) cue += "    ISRC " + std::exchange(isrc, "") + "\n";
      std::string flags;
      if (entry.control & kCopy) flags += " DCP";
      if (entry.control & track_control::kPreEmphasis) flags += " PRE";
      if (!flags.empty()) cue += "    FLAGS" + flags + "\n";
    }
    // Blocks before 0 are not in the bin file, so the first track's pause becomes a PREGAP: -150
    // gives 00:02:00.
    if (entry.block < 0) {
      cue += "    PREGAP " + CueTime(-entry.block) + "\n";
    } else {
      cue += Format("    INDEX %02d %s\n", entry.index, CueTime(entry.block).c_str());
    }
  }
  // The catalog number is known only after the loop, but is put in front of the tracks.
  return "CATALOG " + catalog + "\n" + cue;
}

TEST(MmcCueSheet, ACdReaderSeesItsTracksAndNumbers) {
  const SessionPlan plan = MixedPlan();
  const mmc::CdLayout layout = mmc::LayOutCd(plan);
  TempFolder folder;
  folder.Write("disc.cue", CueFile(mmc::MakeCueSheet(plan, layout), "disc.bin"));
  // The cue file names no lead-out, so the size of the bin has to tell where the disc ends. Zeros
  // suffice, as no sector's content is compared.
  MustRun("truncate -s " + std::to_string(int64_t{layout.lead_out} * 2352) + " " +
          Quote(folder.Host("disc.bin")));
  const std::string report = MustRun("cd-info --no-device-info --no-disc-mode --cue-file " +
                                     Quote(folder.Host("disc.cue")));
  EXPECT_NE(report.find("CD-ROM Track List (1 - 4)"), std::string::npos) << report;
  const struct {
    const char* row;
  } rows[] = {
      {"  1: 00:02:00  000000 data   false  no"},
      {"  2: 00:18:25  001225 audio  false  yes   2        no"},
      {"  3: 00:45:00  003225 audio  false  no    2        yes"},
      {"  4: 00:54:00  003900 audio  false  no    2        no"},
      {"170: 01:04:50  004700 leadout"},
      {"Media Catalog Number (MCN): 0123456789012"},
  };
  for (const auto& r : rows) EXPECT_NE(report.find(r.row), std::string::npos) << r.row << report;
}

}  // namespace
}  // namespace vorx::test
