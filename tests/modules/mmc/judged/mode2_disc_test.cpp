// A disc of mode 2, mode 1 and audio tracks written at once, read by CD readers that never saw it
// being made: its cue file, its tracks split from its image, each track's sectors.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/modules/mmc/mode2_plans.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(MmcMode2Disc, CdReadersFindEveryTrackAndItsSectors) {
  for (const CdWriting writing : {CdWriting::CueSheet, CdWriting::Raw}) {
    SCOPED_TRACE(ToNumber(writing));
    Rig rig("cd-r");
    const Mode2Disc disc = BurnMode2Disc(rig, writing);

    const std::string report =
        MustRun("cd-info --no-device-info --cue-file " + Quote(rig.drive.HostCueFile()));
    EXPECT_NE(report.find("CD-ROM Track List (1 - 5)"), std::string::npos) << report;
    const char* const rows[] = {
        "  1: 00:02:00  000000 XA     true   no", "  2: 00:08:00  000450 XA     true   no",
        "  3: 00:14:10  000910 XA     true   no", "  4: 00:20:10  001360 data   false  no",
        "  5: 00:26:10  001810 audio  false  no", "170: 00:30:10  002110 leadout",
    };
    for (const char* row : rows) EXPECT_NE(report.find(row), std::string::npos) << row << report;

    // Raw, each track from its start to the next track's pause.
    TempFolder folder;
    MustRun("cd " + Quote(folder.Host("")) + " && bchunk -r " + Quote(rig.drive.HostBinFile()) +
            " " + Quote(rig.drive.HostCueFile()) + " track");
    const std::string form1 = ReadFile(folder.Host("track01.iso"));
    ASSERT_EQ(form1.size(), size_t{300} * 2352);
    const std::string form2 = ReadFile(folder.Host("track02.iso"));
    ASSERT_EQ(form2.size(), size_t{310} * 2352);
    for (uint32_t i = 0; i < 300; i += 37) {
      SCOPED_TRACE(i);
      EXPECT_EQ(form1.substr(i * 2352 + 24, 2048), disc.tracks[0].data.substr(i * 2336 + 8, 2048));
      EXPECT_EQ(form2.substr(i * 2352 + 16, 2332), disc.tracks[1].data.substr(i * 2336, 2332));
    }
    EXPECT_TRUE(ReadFile(folder.Host("track03.iso")) == disc.tracks[2].data);
    EXPECT_TRUE(ReadFile(folder.Host("track05.cdr")) == disc.tracks[4].data);
  }
}

}  // namespace
}  // namespace vorx::test
