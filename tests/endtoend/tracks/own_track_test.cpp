/*
 * Passes the handmade C track to the library under several API versions, each with the table
 * layout that belongs to it, and compares the extracted files with their sources. The version is
 * set before the track is used, because it decides which slots the library may call.
 */
#include "tests/endtoend/tracks/own_track.h"

#include "tests/endtoend/tracks/track_fixture.h"

namespace vorx::test {
namespace {

using OwnTrackTest = TrackTest;

// The tables abort when a slot is called that their layout does not have.
TEST_F(OwnTrackTest, APlainCCallerSuppliesItsOwnTrackInEveryLayout) {
  const std::string on_disk = RandomBytes(3000);
  const std::u16string disk_file = temp_.Write("disk file", on_disk);
  const struct {
    uint16_t version[4];
    OwnLayout layout;
  } kCallers[] = {{{5, 4, 9, 9}, OWN_LAYOUT_5039},
                  {{5, 5, 0, 0}, OWN_LAYOUT_55915},
                  {{5, 5, 9, 14}, OWN_LAYOUT_55915},
                  {{5, 5, 9, 15}, OWN_LAYOUT_CURRENT},
                  {{10, 1, 0, 0}, OWN_LAYOUT_CURRENT}};
  for (const auto& [version, layout] : kCallers) {
    SCOPED_TRACE(testing::PrintToString(version));
    VorxSetExpectedAPIVersionEx(version[0], version[1], version[2], version[3], nullptr);
    CVorxIsoTrack* track = MakeOwnTrack(layout, disk_file.c_str(), on_disk.size());
    // The library cannot set a revision on a caller's own track. The boot options below have no
    // effect either, or the missing file would fail the image.
    EXPECT_FALSE(VorxSetDesiredUDFRevision(track, VORX_UDF_REVISION_250));
    VorxIsoTrackSetBootOptions(track, 0, 0, nullptr, u"missing", 4, 0);
    EXPECT_TRUE(MakeImage(track));
    VorxFreeIsoTrack(track);
    // Reaches 0 only if the library also destroyed the iterators, handles and callbacks that it
    // asked for.
    EXPECT_EQ(CountOwnObjects(), 0);

    ExtractWithXorriso();
    EXPECT_EQ(temp_.Read("out/Disk.txt"), on_disk);
    EXPECT_EQ(temp_.Read("out/Folder/Fed.txt"), OWN_FED_TEXT);
    EXPECT_EQ(Run("date -r out/Disk.txt +%F"), "1999-12-24\n");
  }
  EXPECT_TRUE(Mentions(Run("isoinfo -d -i image"), {"Publisher id: PLAIN C\n"}));
  // Fed.txt comes first in the tree, so only the values from GetItemValues can put the disk file's
  // data in front.
  const std::string image = temp_.Read("image");
  EXPECT_LT(image.find(on_disk), image.find(OWN_FED_TEXT)) << "the order values are ignored";
}

}  // namespace
}  // namespace vorx::test
