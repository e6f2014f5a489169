/*
 * Checks the text that describes a disc, drawn from a CD-RW recorded here with a real ISO image,
 * from simulated discs and from bytes made up by the test. Report() builds the text for one
 * driver; the forging driver sends its bytes through the records' own Parse, so that lengths,
 * flags and speeds can be set at will.
 */
#include "core/discs/disc_report.h"

#include <algorithm>

#include "tests/core/scripted_driver.h"
#include "tests/devices/device_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/test_clocks.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

class DiscReport : public DeviceTest {
 protected:
  // The result of the wait is ignored, because an empty drive must give an empty text and not a
  // failure.
  static std::string Report(CDRDriver& driver) {
    std::u16string text;
    driver.WaitUnitReady(1000);
    AppendDiscReport(text, driver, /*with_isrc=*/false);
    return ToUtf8(text);
  }

  JumpingClock clock_;
};

// It gives these bytes, in a buffer of the size that the drive driver asks with, as its table of
// contents and as its ATIP.
struct ForgingDriver : ScriptedDriver {
  DriveError ReadFullToc(mmc::FullToc& out) override { return Give(toc, 4096, out); }
  DriveError ReadATIP(mmc::Atip& out) override { return Give(atip, 32, out); }
  template <typename Record>
  static DriveError Give(const std::vector<uint8_t>& bytes, size_t size, Record& out) {
    // The buffer starts zeroed and is parsed at its full size, so bytes the test leaves out read
    // as 0. The test must give at most `size` bytes.
    std::vector<uint8_t> buffer(size);
    std::ranges::copy(bytes, buffer.begin());
    const std::optional<Record> record = Record::Parse(buffer);
    if (!record) return DriveError::BadDriveAnswer;
    return out = *record, DriveError::Ok;
  }
  std::vector<uint8_t> toc, atip;
};

TEST_F(DiscReport, DescribesARecordedCd) {
  const TempFolder folder;
  folder.Write("tree/file", RandomBytes(700 * 2048));
  MustRun("xorriso -as mkisofs -J -V HOLIDAY --modification-date=2021030405060708 -no-pad -o " +
          Quote(folder.Host("iso")) + " " + Quote(folder.Host("tree")));
  const std::string image = folder.Read("iso");
  Record(image);

  // The lead-out follows from the fixture's cd-rw:30000: with the 150 blocks before the first one
  // that makes 30150, at 75 a second 402 seconds, or 06:42:00.
  EXPECT_TRUE(
      Mentions(Report(Driver()), {"01 14 00 01 (001) 00 00 00 ( 0:00.00) 00 00 02 00 ( 0:02.00)\n",
                                  "Disc Type: CD-RW (1)", "Lead-Out [MSF]: 06:42:00\n"}));
  std::u16string text;
  AppendTrackSummary(text, Driver().GetDiscInfo(true).get());
  AppendVolumeDescriptors(text, Driver(), 0);
  AppendVolumeDescriptors(text, Driver(), 1);
  EXPECT_TRUE(Mentions(
      ToUtf8(text),
      {"Sessions 1, Tracks 1\n", " 1 session closed\n", " 1/ 1 00000000", "1MB of 1MB\n",
       " - Primary Volume Descriptor\n - Supplementary Volume Descriptor\n - Volume Descriptor Set "
       "Terminator\n",
       "Volume Identifier: [HOLIDAY ]", "Volume Space Size: " + std::to_string(image.size() / 2048),
       "Modification date/time: Date: 04.03.2021 Time: 05:06:07,08 offset GMT: 0:00"}));
  // The disc has one track, so asking for index 1 as well must add nothing about a second.
  EXPECT_EQ(text.find(u"track 2"), text.npos);
}

TEST_F(DiscReport, DumpsEachLayersStructures) {
  drive_.Insert("dvd+r-dl");
  EXPECT_TRUE(Mentions(Report(Driver()),
                       {"structure 00h, layer 1", "structure 01h, layer 1", "structure 20h"}));
  drive_.Insert("empty");
  EXPECT_EQ(Report(Driver()), "");
}

TEST_F(DiscReport, TrustsNoLengthAndDecodesSpeeds) {
  ForgingDriver driver;
  driver.toc = {0xFF, 0xFF, 1, 1, 1, 0x54, 0, 0xC0, 0xA0, 0, 0x10, 0, 97, 26, 66};
  const std::string overlong = Report(driver);
  // The header claims 0xFFFF bytes, but the entries must end with the buffer: 4096 less 4 header
  // bytes holds 372 entries of 11 bytes. The zeros after the first entry count as entries too.
  EXPECT_EQ(std::ranges::count(overlong, '\n'), 6 + (4096 - 4) / 11);
  EXPECT_NE(overlong.find(" 01  54  00    C0 (192)    A0   00   10 ( --:--.--)        00    61   "
                          "1A   42  ( 97:26.66)\n"),
            overlong.npos);

  driver.toc.clear();
  // 0x53 holds power 5 and speed code 3. 0xD4 is 11010100 in binary: bit 6 means CD-RW, the next
  // three bits give sub-type 2, and the last three mark A1 as valid, A2 and A3 as not. 0x36 and
  // 0x39 are pairs of lowest and highest speed codes.
  driver.atip = {0, 30, 0,  0,  0x53, 0x40, 0xD4, 0, 97, 26,  66,
                 0, 79, 59, 74, 0,    0x36, 0,    0, 0,  0x39};
  EXPECT_EQ(Report(driver),
            "----- ATIP -----\n\n"
            " Indicative Target Writing Power: 5, DD-CD: 0\n Reference Speed: 8x (3)\n"
            " Unrestricted Use Disc (URU): disc for unrestricted use (40 h)\n"
            "  Disc Application code 40 h: General Purpose Disc, ID code: 0\n"
            " Disc Type: CD-RW (1),  Disc Sub-Type: Ultra-Speed CD-RW (2)\n"
            " Lowest test speed: 8x (3 h)\n Highest test speed: 16x (6 h)\n"
            " Lowest write strategy 2T test speed: 8x (3 h)\n Highest 2T speed: 32x (9 h)\n"
            " ATIP Start Time of Lead-In [MSF]: 97:26:66\n"
            " ATIP Last Possible Start Time of Lead-Out [MSF]: 79:59:74\n"
            " S1 Values: 53 40 D4 h\n S2 Values: 61 1A 42 h\n S3 Values: 4F 3B 4A h\n"
            " A1 Values (  valid): 36 00 00 h\n A2 Values (invalid): 39 00 00 h\n"
            " A3 Values (invalid): 00 00 00 h\n S4 Values: 00 00 00 h\n");
}

}  // namespace
}  // namespace vorx::test
