// Tracks that the library makes from item records.
#include <cstring>

#include "compilation/tracks/import_info.h"
#include "tests/endtoend/tracks/track_fixture.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using RecordTrackTest = TrackTest;

constexpr uint32_t kPlain = VORX_ISO_ISO9660 | VORX_ISO_JOLIET;

TEST_F(RecordTrackTest, TheImageGivesTheTreeBack) {
  // The long folder name takes the source paths past what a record's own field holds.
  const std::string folder = std::string(200, 'f') + "/in";
  ISO_ITEM_RECORD* root = MakeRecords(SampleTree(200), folder);
  // Rock Ridge is on in both passes, once beside Joliet and once without it.
  for (const uint32_t flags : {kPlain, uint32_t{VORX_ISO_ISO9660}}) {
    const Track track(VorxCreateIsoTrackEx(root, u"My Disc", flags | VORX_ISO_ROCK_RIDGE));
    ASSERT_TRUE(MakeImage(track.get()));
    ExtractWithXorriso();
    Run("diff -r out " + folder);
    // The volume name is stored in capitals, with an underscore for the space.
    EXPECT_TRUE(Mentions(Run("isoinfo -d -i image"), {"Volume id: MY_DISC\n"}));
  }
}

TEST_F(RecordTrackTest, UdfHasTheRevisionAndPartitionAskedFor) {
  ISO_ITEM_RECORD* root = MakeRecords(SampleTree(60));
  // Only the first case has ISO 9660 and Joliet beside UDF, and leaves both choices to the
  // library; the other two are UDF alone.
  const struct {
    uint32_t flags, revision, partition;
    const char* line;
  } kCases[] = {
      {kPlain, VORX_UDF_REVISION_AUTOMATIC, VORX_UDF_PARTITION_AUTOMATIC, "udfrev=1.02\n"},
      {0, VORX_UDF_REVISION_200, VORX_UDF_PARTITION_PHYSICAL, "udfrev=2.00\n"},
      {0, VORX_UDF_REVISION_201, VORX_UDF_PARTITION_PHYSICAL, "udfrev=2.01\n"},
  };
  for (const auto& c : kCases) {
    const Track track(VorxCreateIsoTrackEx(root, u"Étiquette", c.flags | VORX_ISO_UDF));
    ASSERT_TRUE(VorxSetDesiredUDFRevision(track.get(), c.revision));
    ASSERT_TRUE(VorxSetDesiredUDFPartitionType(track.get(), c.partition));
    ASSERT_TRUE(MakeImage(track.get()));
    const std::string info = Run("udfinfo image");
    EXPECT_TRUE(Mentions(info, {c.line}));
    EXPECT_TRUE(Mentions(info, {"label=Étiquette\n"}));
    // The folder is removed first, so that files of the case before cannot hide a missing one.
    Run("rm -rf out && 7zz x -tudf -oout image && diff -r in out");
  }
}

TEST_F(RecordTrackTest, AContinuedSessionRefersToTheDataOfTheFirst) {
  const std::string old_data = RandomBytes(5000);
  ISO_ITEM_RECORD* old = MakeRecords({{"old", old_data}});
  ASSERT_TRUE(MakeImage(Track(VorxCreateIsoTrack(old, u"One", true, false)).get()));
  const std::string first = temp_.Read("image");

  ISO_ITEM_RECORD* added = MakeRecords({{"added", "new data"}});
  added->nextSibling = VorxCreateIsoItem();
  ISO_ITEM_RECORD& imported = *added->nextSibling;
  std::strcpy(imported.name, "old");
  imported.isImported = true;
  // A file's data begins on a block boundary, so its byte offset divided by 2048 is its block
  // number.
  imported.importedStartBlock = static_cast<uint32_t>(first.find(old_data) / 2048);
  imported.importedSize = old_data.size();
  // The second session begins where the first image ends, and its block addresses count from
  // there.
  const CAPISessionVolumeInfo session{.patch_value = first.size() / 2048};
  options_.session = &session;
  const Track track(VorxCreateIsoTrack(added, u"Two", true, false));
  // The 8 new bytes take one block. The 3 blocks of the imported file are already on the disc and
  // do not count.
  EXPECT_EQ(VorxEstimateTrackSize(track.get(), VORX_ESTIMATE_DATA, &options_), 1u);
  ASSERT_TRUE(MakeImage(track.get()));

  const std::string second = temp_.Read("image");
  EXPECT_EQ(second.find(old_data), std::string::npos);
  // Only with the first image in front do the addresses in the second session lead to the right
  // blocks, those of the old data included.
  temp_.Write("image", first + second);
  // Loads the file system of the second session, which has to show both files.
  Run("xorriso -osirrox on -load sbsector " + std::to_string(session.patch_value) +
      " -indev image -extract / out && chmod -R u+w out && diff -r in out");
}

TEST_F(RecordTrackTest, TheFatFlagAloneGivesAFatImage) {
  const FileMap tree = {{"folder/A long name.txt", RandomBytes(5000)}, {"empty", ""}};
  const Track track(VorxCreateIsoTrackEx(MakeRecords(tree), u"Fat", VORX_ISO_FAT));
  ASSERT_TRUE(MakeImage(track.get()));
  // The image is a bare FAT file system here, so the tools open it directly. fsck.fat often lies
  // in /sbin, which an ordinary user's path may lack.
  Run("PATH=$PATH:/sbin fsck.fat -n image && mkdir out && mcopy -s -i image '::*' out && "
      "diff -r in out");
}

TEST_F(RecordTrackTest, DescriptionAndNarrowFieldsReachTheDisc) {
  ISO_ITEM_RECORD* item = MakeRecords({{"source", "data"}});
  // Saved before the next line clears the pointer that it is read from.
  const std::string path = ToUtf8(item->sourcePathWide);
  // With the wide fields gone, only the narrow ones can supply the name and the source.
  item->nameWide = item->sourcePathWide = nullptr;
  item->longName = "Narrow name.txt";
  item->sourcePathLong = path.c_str();
  // The 70 seconds carry over, so 03:04:70 becomes 03:05:10. The month is left at 0, which is
  // January, and year 101 is 2001.
  item->timeStamp = {
      .second = 70, .minute = 4, .hour = 3, .day = 2, .year = 101, .daylightSaving = -1};
  const ISO_TRACK_DESCRIPTION description{
      .rootItem = item, .name = "label", .flags = kPlain, .publisher = "A publisher"};
  const Track track(VorxCreateIsoTrackEx(nullptr, &description, VORX_ISO_USE_DESCRIPTION));
  ASSERT_TRUE(MakeImage(track.get()));

  const std::string info = Run("isoinfo -d -i image");
  EXPECT_TRUE(Mentions(info, {"Publisher id: A PUBLISHER\n"}));
  EXPECT_TRUE(Mentions(info, {"Application id: VORX DISC WRITER\n"}));
  ExtractWithXorriso();
  EXPECT_EQ(Run("cat out/Narrow* && date -r 'out/Narrow name.txt' '+ %F %T'"),
            "data 2001-01-02 03:05:10\n");
}

TEST_F(RecordTrackTest, OnlyTheExactEstimateNeedsADevice) {
  ISO_ITEM_RECORD* root = MakeRecords({{"empty", ""}, {"two blocks", RandomBytes(2049)}});
  const Track track(VorxCreateIsoTrack(root, nullptr, /*joliet=*/true, /*mode2=*/false));
  EXPECT_EQ(VorxEstimateTrackSize(track.get(), 0, nullptr), 0u);
  // The 2049 bytes need two blocks, and the empty file counts for one.
  EXPECT_EQ(VorxEstimateTrackSize(track.get(), VORX_ESTIMATE_DATA, nullptr), 3u);
  EXPECT_EQ(VorxEstimateTrackSize(track.get(), VORX_ESTIMATE_EXACT, nullptr), VORX_ESTIMATE_FAILED);
  EXPECT_EQ(VorxEstimateTrackSize(nullptr, VORX_ESTIMATE_DATA, &options_), VORX_ESTIMATE_FAILED);
  EXPECT_EQ(VorxCreateFileSystemReadHandle(nullptr, &options_, nullptr), nullptr);
}

TEST_F(RecordTrackTest, TheSizeOfALargeImageKeepsItsHighHalf) {
  const Track track(VorxCreateIsoTrack(MakeRecords({{"large", ""}}), u"", true, false));
  // Grown only after the track is made, so the size has to be read when the handle is created. The
  // file is sparse and needs next to no space.
  Run("truncate -s 5G in/large");
  uint64_t size = 0;
  const VorxPtr<VORX_READ_HANDLE> handle(
      VorxCreateFileSystemReadHandle(track.get(), &options_, &size));
  ASSERT_NE(handle, nullptr) << Errors();
  // A size cut to 32 bits would give 1 here, as 5 GiB less 4 GiB leaves 1 GiB.
  EXPECT_EQ(size >> 30, 5u);
}

TEST_F(RecordTrackTest, AMissingSourceFailsTheImageAndIsNamed) {
  const Track track(VorxCreateIsoTrack(MakeRecords({{"vanished", "data"}}), u"", true, false));
  // The source was there when the track was made, so the failure can only come up while the image
  // is being made.
  Run("rm in/vanished");
  const testing::AssertionResult made = MakeImage(track.get());
  ASSERT_FALSE(made);
  EXPECT_TRUE(Mentions(made.message(), {"vanished"}));
}

TEST_F(RecordTrackTest, ACycleInEitherTreeIsRefused) {
  ISO_ITEM_RECORD* loop = MakeRecords({{"loop/", ""}});
  // The folder becomes its own child, so a walk without a check would never end.
  loop->firstChild = loop;
  for (const bool in_second : {false, true}) {
    // The first pass has the loop in both trees, the second pass only in the second tree.
    const ISO_TRACK_DESCRIPTION description{.rootItem = in_second ? nullptr : loop,
                                            .secondRootItem = loop,
                                            .flags = kPlain | VORX_ISO_SECOND_TREE};
    const Track track(VorxCreateIsoTrackEx(nullptr, &description, VORX_ISO_USE_DESCRIPTION));
    EXPECT_EQ(VorxEstimateTrackSize(track.get(), 0, nullptr), VORX_ESTIMATE_FAILED);
  }
  // Undone so that a later walk over the records comes to an end.
  loop->firstChild = nullptr;
}

TEST_F(RecordTrackTest, ACopyHasTheFieldsButNotTheLinks) {
  ISO_ITEM_RECORD* item = VorxCreateIsoItemOfSize(1000);
  std::strcpy(item->name, "name");
  item->isDirectory = true;
  item->firstChild = VorxCreateIsoItemOfSize(0);
  item->nextSibling = VorxCreateIsoItem();
  // A size of 0 asks for the standard record.
  EXPECT_EQ(item->firstChild->recordSize, sizeof(ISO_ITEM_RECORD));

  // An imported item owns its names, so its copy must have its own.
  ISO_ITEM_RECORD imported = *item;
  imported.isImported = true;
  imported.nameWide = u"wide";
  ISO_ITEM_RECORD* copy = VorxCopyIsoItem(&imported);
  // The original goes first, so the checks below also show that the copy does not depend on it.
  VorxFreeIsoItemTree(item);
  EXPECT_STREQ(copy->name, "name");
  EXPECT_EQ(copy->recordSize, 1000u);
  EXPECT_EQ(copy->firstChild, nullptr);
  EXPECT_EQ(copy->nextSibling, nullptr);
  EXPECT_NE(copy->nameWide, imported.nameWide);
  EXPECT_EQ(ToUtf8(copy->nameWide), "wide");
  VorxFreeIsoItem(copy);
}

TEST_F(RecordTrackTest, OlderCallersGetTheirLayoutAndTheirFlagsHold) {
  ISO_ITEM_RECORD* root = MakeRecords({{"file", "data"}});
  for (const uint32_t version : {5499, 5500, 5599}) {
    for (const bool joliet : {false, true}) {
      // Set before the track is created, since the version decides which layout the track gets.
      VorxSetExpectedAPIVersion(version);
      CVorxIsoTrack* track = VorxCreateIsoTrack(root, u"", joliet, false);
      // Below 5500 the track has the oldest layout. The call goes through that layout's own class,
      // so a wrong table would show up as a wrong answer.
      EXPECT_EQ(version < 5500 ? reinterpret_cast<CVorxIsoTrack5039*>(track)->UsesJoliet()
                               : reinterpret_cast<CVorxIsoTrack55915*>(track)->UsesJoliet(),
                joliet);
      // As with a caller's own track, these layouts refuse a UDF revision, and a missing boot file
      // does not fail the image.
      EXPECT_FALSE(VorxSetDesiredUDFRevision(track, VORX_UDF_REVISION_250));
      VorxIsoTrackSetBootOptions(track, 0, 0, nullptr, u"missing", 4, 0);
      EXPECT_TRUE(MakeImage(track)) << version;
      EXPECT_TRUE(Mentions(Run("isoinfo -d -i image"), {joliet ? "Joliet with UCS" : "NO Joliet"}));
      VorxFreeIsoTrack(track);
    }
  }
}

}  // namespace
}  // namespace vorx::test
