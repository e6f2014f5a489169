/*
 * Checks how VorxDVDMRWVRUnFinalizeDisc reopens a finalized DVD-RW: a volume is put on the test
 * drive's disc, finalized and then reopened. Volumes from mkudffs carry a space bitmap and are
 * either left alone or grown to the end of the disc, while volumes from the engine's own burn have
 * none and are rebuilt around their files. RebuildTest does that burn in SetUp and notes where the
 * file data lies, so its tests start from a finalized disc. Results are read back through the
 * drive, the engine's UDF driver and the host's udfinfo and 7zz.
 */
#include "contracts/file_system/mem_file_producer.h"
#include "contracts/module_names.h"
#include "formats/udf/descriptor_tag.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/entry_walk.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "vorx/file_system_content.h"
#include "vorx/iso.h"
#include "vorx/video_recording.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

using VideoRecordingReopenTest = DriveBlocksTest;

// Counted in blocks of 2048 bytes, so 8 MiB. RebuildTest declares a constant of the same name with
// 8192, which hides this one in its members and tests.
constexpr uint32_t kDiscBlocks = 4096;

// `user` carries the address of the caller's vector, which has to live until the service returns.
int32_t VORX_CDECL Remember(intptr_t user, int32_t percent) {
  reinterpret_cast<std::vector<int32_t>*>(user)->push_back(percent);
  return 0;
}

// A UDF volume with a space bitmap, as a rewritable DVD's recorder leaves it.
std::string MakeUdfVolume(const TempFolder& folder, uint32_t blocks = kDiscBlocks,
                          const std::string& media = "dvdrw") {
  const std::string image = Quote(folder.Host("udf.img"));
  MustRun("mkudffs --new-file --media-type=" + media + " --blocksize=2048 " + image + " " +
          std::to_string(blocks) + " >/dev/null");
  return folder.Read("udf.img");
}

// Reads the number behind the key, whose text is 11 characters long. A missing key gives 0, so the
// lower bounds in the tests also catch output without it.
uint32_t FreeBlocks(const std::string& info) {
  const size_t at = info.find("freeblocks=");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(info.substr(at + 11)));
}

// The volume has 4096 blocks, as many as the disc, so there is no room to take in and its blocks
// must stay as they are. The progress goes straight from 5 to 100, without the steps that a
// rebuild reports in between.
TEST_F(VideoRecordingReopenTest, UnfinalizingLetsAUdfVolumeWithABitmapGrowAndChangesNoBlock) {
  TempFolder folder;
  const std::string volume = MakeUdfVolume(folder);
  Insert("dvd-rw-formatted:" + std::to_string(kDiscBlocks));
  EXPECT_EQ(Put(Open(), 0, volume, Path::Direct), Ok);
  EXPECT_EQ(access_->Flush(), Ok);
  access_.reset();
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_OK);
  std::vector<int32_t> seen;
  ASSERT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, Remember, reinterpret_cast<intptr_t>(&seen)),
            VORX_VR_OK)
      << Errors();
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 5, 100}));
  EXPECT_TRUE(Holds(0, volume));
  EXPECT_FALSE(drive_.State().removal_prevented);
  MustRun("udfinfo " + Quote(drive_.HostFile()) + " >/dev/null");
  expects_refusals_ = true;  // the drive knows no quick grow
}

TEST_F(VideoRecordingReopenTest, AVolumeWithABitmapTakesInTheRoomThatTheDiscHasBeyondIt) {
  TempFolder folder;
  // On a plain partition, which the engine's driver can change.
  std::string disc = MakeUdfVolume(folder, kDiscBlocks / 2, "dvdram");
  // Read from the image before it is padded and before the service changes anything, as the base
  // for both bounds below.
  const uint32_t free_before = FreeBlocks(MustRun("udfinfo " + Quote(folder.Host("udf.img"))));
  // A quick-formatted DVD-RW grows from its start: the recorder's disc is recorded to its end.
  disc.resize(uint64_t{kDiscBlocks} * 2048, '\0');
  Insert("dvd-rw-formatted:" + std::to_string(kDiscBlocks));
  EXPECT_EQ(Put(Open(), 0, disc, Path::Direct), Ok);
  EXPECT_EQ(access_->Flush(), Ok);
  access_.reset();
  ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_OK);
  ASSERT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, nullptr, 0), VORX_VR_OK) << Errors();
  const uint32_t free_after = FreeBlocks(MustRun("udfinfo " + Quote(drive_.HostFile())));
  // The volume grows by 2048 blocks. At least 1749 and at most 2047 of them must turn up as free
  // space, which leaves between 1 and 299 for the volume's own structures.
  EXPECT_GT(free_after, free_before + kDiscBlocks / 2 - 300);
  EXPECT_LT(free_after, free_before + kDiscBlocks / 2);
  EXPECT_FALSE(drive_.State().removal_prevented);
  expects_refusals_ = true;
}

using FileSystemContent::IDirectoryContainer;
using FileSystemContent::IFileSystemDescContainer;

// Describes a file both as the engine takes it and as the host finds it: `path` is relative to the
// directory into which 7zz unpacks the disc.
struct DiscFile {
  const char16_t* folder;  // null for the root
  const char16_t* name;
  std::string bytes;
  std::string path;  // for the host
};

// What the engine's own burn of a data disc leaves: ISO 9660 and UDF without a space bitmap.
class RebuildTest : public DriveBlocksTest {
 protected:
  // Burns files_ into an image in memory, writes that to the disc, notes the places of the files
  // and finalizes. The places must be noted before a test reopens the disc, since the rebuilt
  // volume is compared with them. A failed ASSERT ends SetUp early, and gtest then skips the test
  // body.
  void SetUp() override {
    DriveBlocksTest::SetUp();
    Insert("dvd-rw-formatted:" + std::to_string(kDiscBlocks));
    auto* container = static_cast<IFileSystemDescContainer*>(VorxCreateFileSystemContainer());
    container->SetVolumeName(u"HOLIDAY");
    IDirectoryContainer* root = container->GetRootContainer();
    IDirectoryContainer* folder = root->AddDirectory(u"DVD_RTAV", -1);
    // This file joins the others in the root but is not in files_, so ReadPlaces does not look for
    // it. The producers point into fixture members, which outlast the image.
    root->AddProducedFile(
        kGrowBitmap,
        new CMemFileProducer(grow_bitmap_.data(), static_cast<uint32_t>(grow_bitmap_.size())),
        grow_bitmap_.size(), -1, -1);
    for (const DiscFile& file : files_) {
      IDirectoryContainer* in = file.folder ? folder : root;
      in->AddProducedFile(
          file.name,
          new CMemFileProducer(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())),
          file.bytes.size(), -1, -1);
    }
    const TRACK_BUILD_OPTIONS options{.mediumType = VORX_MEDIA_DVD_M_RW,
                                      .device = device_,
                                      .container = container,
                                      .containerFlags = VORX_ISO_ISO9660 | VORX_ISO_UDF};
    uint64_t size = 0;
    VorxPtr<IVorxFileSystemFileHandle> image(
        VorxCreateFileSystemReadHandle(nullptr, &options, &size));
    ASSERT_TRUE(image) << Errors();
    std::string bytes(size, '\0');
    ASSERT_EQ(image->Read(bytes.data(), size), static_cast<int64_t>(size));
    image.reset();
    container->Release();
    // Taken before the padding below, so it counts the blocks of the burnt volume and not the 8192
    // of the disc.
    image_blocks_ = static_cast<uint32_t>(size / 2048);
    // A quick-formatted DVD-RW grows from its start: the recorder's disc is recorded to its end.
    bytes.resize(uint64_t{kDiscBlocks} * 2048, '\0');
    ASSERT_EQ(Put(Open(), 0, bytes, Path::Direct), Ok);
    ASSERT_EQ(access_->Flush(), Ok);
    access_.reset();
    places_ = ReadPlaces();
    // The empty file is not listed, so two places mean that both files with data were found with
    // the right size and bytes.
    ASSERT_EQ(places_.size(), 2u);
    ASSERT_EQ(VorxDVDMRWVRFinalizeDisc(device_, 1, nullptr, 0), VORX_VR_OK);
    expects_refusals_ = true;  // the drive knows no quick grow
  }

  // Where the engine's UDF driver finds each file's first block, and that the bytes are right.
  std::vector<uint64_t> ReadPlaces() {
    // A file that is missing, has another size or holds other bytes is left out without a message,
    // so a caller notices it by the shorter list. The order is that of files_, which lets two
    // results be compared directly.
    std::vector<uint64_t> places;
    const VorxPtr<IVorxMediumDriver> driver =
        CreateDriverWrapFromDll(HeldAccess(Open(VORX_BLOCKS_READ_ONLY)), 0, kUdfImportModule);
    const VorxPtr<IVorxFileSystemVolume> volume(driver ? driver->GetVolume(0) : nullptr);
    for (const DiscFile& file : files_) {
      VorxPtr<IVorxFileSystemEntry> entry(volume ? volume->GetRootEntry() : nullptr);
      if (entry && file.folder) entry = FindChildByName(*entry, file.folder, NameCase::Significant);
      if (entry) entry = FindChildByName(*entry, file.name, NameCase::Significant);
      if (!entry || entry->GetSize() != file.bytes.size()) continue;
      // A file without data is placed where its entry is, which the rebuild moves.
      if (file.bytes.empty()) continue;
      if (Holds(entry->GetLocation(), Padded(file.bytes))) places.push_back(entry->GetLocation());
    }
    access_.reset();
    return places;
  }

  // The error is armed only after SetUp has written the whole disc, so it strikes the reopening
  // alone. Even a failed reopening must report 100 at the end and unlock the medium.
  void ExpectFailureWhenWriting(uint32_t block, const char* text) {
    drive_.FailWrite(block);
    std::vector<int32_t> seen;
    EXPECT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, Remember, reinterpret_cast<intptr_t>(&seen)),
              VORX_VR_FAILED);
    EXPECT_NE(Errors().find(text), std::string::npos) << Errors();
    EXPECT_EQ(seen.back(), 100);
    EXPECT_FALSE(drive_.State().removal_prevented);
  }

  // File data is compared in whole blocks, so the last one is filled up with zeros: 3000 bytes
  // become 4096, and an empty string stays empty.
  static std::string Padded(std::string bytes) {
    bytes.resize((bytes.size() + 2047) / 2048 * 2048, '\0');
    return bytes;
  }

  static constexpr uint32_t kDiscBlocks = 8192;
  // A recorder's own bitmap, which the new volume does without.
  static constexpr char16_t kGrowBitmap[] = u".Sys-Reserved-RW-Bitmap.GROW";
  const std::string grow_bitmap_ = Blocks(2, 3);
  // The first file fills its 700 blocks, the second ends within a block, and the third has no data
  // to keep in place.
  std::vector<DiscFile> files_ = {
      {u"DVD_RTAV", u"VR_MOVIE.VRO", Blocks(700, 7), "DVD_RTAV/VR_MOVIE.VRO"},
      {u"DVD_RTAV", u"VR_MANGR.IFO", std::string(3000, 'm'), "DVD_RTAV/VR_MANGR.IFO"},
      {nullptr, u"empty", "", "empty"},
  };
  std::vector<uint64_t> places_;
  uint32_t image_blocks_ = 0;
};

TEST_F(RebuildTest, AVolumeWithoutABitmapIsRebuiltAroundItsFilesAndTakesInTheRestOfTheDisc) {
  std::vector<int32_t> seen;
  ASSERT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, Remember, reinterpret_cast<intptr_t>(&seen)),
            VORX_VR_OK)
      << Errors();
  EXPECT_FALSE(drive_.State().removal_prevented);
  // The checks below take four steps from the front and four from the back, so fewer than eight
  // would let them overlap or run out of range.
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(seen.begin(), seen.begin() + 4),
            (std::vector<int32_t>{0, 1, 2, 5}));
  EXPECT_EQ(std::vector<int32_t>(seen.end() - 3, seen.end()), (std::vector<int32_t>{97, 99, 100}));
  EXPECT_TRUE(std::ranges::is_sorted(seen));
  EXPECT_LE(seen[seen.size() - 4], 95);

  EXPECT_EQ(ReadPlaces(), places_);  // the same bytes in the same blocks
  TempFolder folder;
  const std::string disc = Quote(drive_.HostFile());
  const std::string info = MustRun("udfinfo " + disc);
  EXPECT_NE(info.find("label=HOLIDAY"), std::string::npos) << info;
  // All that lay behind the old volume is free now, but for the bitmap and what closes the disc.
  const uint32_t free_blocks = FreeBlocks(info);
  EXPECT_GT(free_blocks, kDiscBlocks - image_blocks_ - 300) << info;
  // With the anchor at block 256, as UDF places it, this bound is 8192 - 256 - 288 - 700 = 6948
  // free blocks; the 700 are those of VR_MOVIE.VRO.
  EXPECT_LT(free_blocks, kDiscBlocks - kUdfAnchorBlock - 288 - 700) << info;
  MustRun("7zz x -tudf -o" + Quote(folder.Host("out")) + " " + disc + " >/dev/null");
  for (const DiscFile& file : files_) EXPECT_EQ(folder.Read("out/" + file.path), file.bytes);
  // The burn put this file in the root and the rebuild must drop it; the shell command fails if it
  // is still there.
  MustRun("test ! -e " + Quote(folder.Host("out/.Sys-Reserved-RW-Bitmap.GROW")));

  // The volume keeps a bitmap now, so a second reopening leaves it as it is.
  const std::string rebuilt = drive_.ReadBlocks(0, kDiscBlocks);
  ASSERT_EQ(VorxDVDMRWVRUnFinalizeDisc(device_, nullptr, 0), VORX_VR_OK) << Errors();
  // The comparison stands inside EXPECT_TRUE, so a mismatch does not make gtest print two strings
  // of 16 MiB.
  EXPECT_TRUE(drive_.ReadBlocks(0, kDiscBlocks) == rebuilt);
}

TEST_F(RebuildTest, AWriteErrorAmongTheNewStructuresAnswersFailureAndLeavesTheDriveFree) {
  // The text has to match the library's message letter for letter, spelling included.
  ExpectFailureWhenWriting(kUdfAnchorBlock, "Error drunig write-process!");
}

TEST_F(RebuildTest, AWriteErrorWhileGrowingAnswersFailureAndLeavesTheDriveFree) {
  // The last block of the disc lies far behind the old volume, so this error strikes only when the
  // rebuilt volume is extended.
  ExpectFailureWhenWriting(kDiscBlocks - 1, "Error in SetFreedSpaceBitmap function!");
}

}  // namespace
}  // namespace vorx::test
