/*
 * Records two real ISO 9660 trees, restores the first, fixates the disc and lets 7-Zip list the
 * result, so an independent reader decides which tree is visible.
 */
#include "tests/fsaccess/discservices/video_recording_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// An ISO 9660 image with one file, padded to whole groups.
std::string MakeTree(const TempFolder& folder, const std::string& name) {
  // The file has the name of its folder, so a listing tells which tree it came from.
  folder.Write(name + "/" + name, name);
  MustRun("xorriso -as mkisofs -quiet -o " + Quote(folder.Host(name + ".iso")) + " " +
          Quote(folder.Host(name)));
  std::string bytes = folder.Read(name + ".iso");
  // Rounds up to whole groups: one byte more than a group gives two groups, and an exact multiple
  // stays as it is.
  bytes.resize((bytes.size() + kGroup * 2048 - 1) / (kGroup * 2048) * (kGroup * 2048), '\0');
  return bytes;
}

TEST_F(VideoRecordingTest, AFixatedDiscShowsTheRestoredTreeWithoutTheTables) {
  TempFolder folder;
  const std::string first = MakeTree(folder, "first.txt");
  const uint32_t table = Record(0, 0, first);
  Record(1, table, MakeTree(folder, "second.txt"));
  ASSERT_EQ(VorxDVDPRVRGetNumVideoRecordings(device_, &context_), 2u);
  ASSERT_EQ(VorxDVDPRVRRestoreVideoRecording(device_, &context_, 0), VORX_VR_OK);
  EXPECT_TRUE(Start(first.size() / 2048) == first);

  ASSERT_EQ(VorxDVDPRVRFixateVideoSession(device_, &context_), VORX_VR_OK);
  // The second tree is still recorded further on, but a reader starting at the front must not find
  // it.
  const std::string listing = MustRun("7zz l -tiso " + Quote(drive_.HostFile()));
  EXPECT_NE(listing.find("first.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("second.txt"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vorx::test
