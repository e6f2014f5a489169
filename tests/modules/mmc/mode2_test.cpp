// Mode 2 tracks written at once, after a cue sheet and raw: the sectors that reach the disc, with
// the codes of each form, next to mode 1 and audio.
#include <fstream>
#include <sstream>

#include "formats/cd/sector_codec.h"
#include "tests/modules/mmc/mode2_plans.h"

namespace vorx::test {
namespace {

// The image begins at block 0, without the pause before it. A block past its end makes substr
// throw, which fails the test.
std::string RawSectorAt(const std::string& bin, int32_t block) {
  return bin.substr(size_t(block) * 2352, 2352);
}

// Builds the expected sector from 8 bytes of sub-header and 2048 of data. What follows them in the
// input is ignored, so blocks of 2056 bytes serve as well as those of 2336.
std::string Form1Sector(const std::string& block_2336, int32_t block) {
  std::string raw(2352, '\0');
  const auto* bytes = reinterpret_cast<const uint8_t*>(block_2336.data());
  cd::GenECCAndEDC_Mode2Form1(cd::SectorUserData(bytes + 8, 2048), cd::Subheader(bytes, 8), block,
                              cd::RawSector(reinterpret_cast<uint8_t*>(raw.data()), 2352));
  return raw;
}

// The EDC of form 2 covers the sub-header and the 2324 bytes of data, and follows them.
std::string Form2Edc(const std::string& raw) {
  // 8 + 2324 = 2332 bytes, from offset 16 behind sync and header. The code is stored low byte
  // first.
  uint32_t edc = cd::GenEDC(std::span(reinterpret_cast<const uint8_t*>(raw.data()) + 16, 2332));
  std::string bytes;
  for (int i = 0; i < 4; ++i, edc >>= 8) bytes += static_cast<char>(edc & 0xFF);
  return bytes;
}

// The first 16 bytes of a data sector: 12 of sync, then the address and the mode.
std::string HeaderOf(int32_t block, uint8_t mode) {
  const auto header = cd::SectorHeader{block, mode}.Write();
  return std::string(cd::kSync.begin(), cd::kSync.end()) +
         std::string(header.begin(), header.end());
}

TEST(MmcMode2AtOnce, EachFormGetsItsCodesNextToMode1AndAudio) {
  for (const CdWriting writing : {CdWriting::CueSheet, CdWriting::Raw}) {
    SCOPED_TRACE(ToNumber(writing));
    Rig rig("cd-r");
    const Mode2Disc disc = BurnMode2Disc(rig, writing);
    std::ifstream file(rig.drive.HostBinFile(), std::ios::binary);
    const std::string bin{std::istreambuf_iterator<char>(file), {}};

    for (size_t t = 0; t < disc.tracks.size(); ++t) {
      SCOPED_TRACE(t + 1);
      const WrittenTrack& track = disc.tracks[t];
      const size_t size = GetTrackModeBlockSize(track.mode);
      // The first two blocks and the last catch an address that stands still or runs off by the
      // end of a track.
      for (const uint32_t i : {0u, 1u, track.blocks - 1}) {
        const int32_t block = track.start + static_cast<int32_t>(i);
        const std::string sent = track.data.substr(i * size, size);
        const std::string raw = RawSectorAt(bin, block);
        switch (track.mode) {
          case TRM_DATA_MODE2_2336:
            if (track.form2) {
              EXPECT_EQ(raw.substr(0, 16), HeaderOf(block, 2));
              // The last 4 of the 2336 bytes were sent as zeros and are left out here, because the
              // driver has to put the EDC in their place.
              EXPECT_EQ(raw.substr(16, 2332), sent.substr(0, 2332));
              EXPECT_EQ(raw.substr(2348), Form2Edc(raw));
            } else {
              EXPECT_EQ(raw, Form1Sector(sent, block));
            }
            break;
          // For mode 1 only sync and header are compared; the data and codes behind them are not
          // looked at.
          case TRM_DATA_MODE1: EXPECT_EQ(raw.substr(0, 16), HeaderOf(block, 1)); break;
          // Raw mode 2 and audio arrive as 2352 bytes and must reach the disc unchanged.
          default: EXPECT_EQ(raw, sent);
        }
      }
    }
    // The gap in front of a track of Video CD sectors is empty form 2.
    const std::string gap = RawSectorAt(bin, disc.tracks[1].start - 1);
    // Submode 0x20 alone marks form 2, without the video and real-time bits of the track's own
    // sectors. The sub-header stands there twice, as in each XA sector. Track 2 starts at 450, so
    // this is block 449.
    EXPECT_EQ(gap.substr(16, 8), std::string("\0\0\x20\0\0\0\x20\0", 8));
    EXPECT_EQ(gap.substr(2348), Form2Edc(gap));

    const auto info = rig->GetDiscInfo(true);
    // One session has one type, and its XA tracks decide it although mode 1 and audio follow them.
    EXPECT_EQ(info->GetSessionDiscType(1), DISC_TOC_TYPE::CdRomXa);
    std::ifstream cue(rig.drive.HostCueFile());
    std::stringstream lines;
    lines << cue.rdbuf();
    EXPECT_NE(lines.str().find("TRACK 01 MODE2/2352\n"), std::string::npos) << lines.str();
    EXPECT_NE(lines.str().find("TRACK 04 MODE1/2352\n"), std::string::npos) << lines.str();
    EXPECT_NE(lines.str().find("TRACK 05 AUDIO\n"), std::string::npos) << lines.str();
  }
}

// User data of form 1, bare or behind their sub-header, become whole CD-ROM XA sectors.
TEST(MmcMode2AtOnce, BareForm1BlocksGetTheirSubHeaderAndCodes) {
  for (const CdWriting writing : {CdWriting::CueSheet, CdWriting::Raw}) {
    SCOPED_TRACE(ToNumber(writing));
    Rig rig("cd-r");
    const std::string bare = RandomBytes(300 * 2048, 1);
    std::string with_subheaders = RandomBytes(300 * 2056, 2);
    // These sub-headers differ from the one that the driver adds to bare blocks, so a driver that
    // replaced them would be noticed. The explicit length of 8 is needed because the text contains
    // zero bytes.
    for (size_t i = 0; i < 300; ++i)
      with_subheaders.replace(i * 2056, 8, "\1\2\x09\0\1\2\x09\0", 8);
    ASSERT_OK(rig->BeginSession({.tracks = {{TRM_DATA_MODE2_FORM1_NOSUB, 150, 300},
                                            {TRM_DATA_MODE2_FORM1_SUB, 150, 300},
                                            {TRM_AUDIO_NOPRE, 150, 300}},
                                 .cd_writing = writing}));
    const std::string audio = RandomBytes(300 * 2352, 3);
    for (size_t t = 0; t < 3; ++t) {
      const std::string& data = t == 0 ? bare : t == 1 ? with_subheaders : audio;
      int32_t start = 0;
      ASSERT_OK(rig->BeginTrack(t, start));
      ASSERT_OK(rig->WriteSectors(data.data(), start, 300));
      ASSERT_OK(rig->EndTrack());
    }
    ASSERT_OK(rig->EndSession());
    std::ifstream file(rig.drive.HostBinFile(), std::ios::binary);
    const std::string bin{std::istreambuf_iterator<char>(file), {}};
    // Bare blocks bring no sub-header, so the expected sector takes the codec's default one for
    // data.
    const std::string data_subheader(cd::kDataSubheader.begin(), cd::kDataSubheader.end());
    for (const uint32_t i : {0u, 299u}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(RawSectorAt(bin, i),
                Form1Sector(data_subheader + bare.substr(i * 2048, 2048), static_cast<int32_t>(i)));
      // Track 2 starts after 300 blocks of track 1 and a pause of 150. In the same way the audio
      // starts at 2 * (300 + 150) = 900.
      const auto block = static_cast<int32_t>(450 + i);
      EXPECT_EQ(RawSectorAt(bin, block),
                Form1Sector(with_subheaders.substr(i * 2056, 2056), block));
    }
    EXPECT_TRUE(RawSectorAt(bin, 900) == audio.substr(0, 2352));
  }
}

}  // namespace
}  // namespace vorx::test
