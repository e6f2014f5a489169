// Image files, and the cache in front of every medium.
#include "foundation/files/portable_file.h"
#include "fsaccess/blockaccess/image_block_writer.h"
#include "fsaccess/files/partition_read_file.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

// A real file that counts its reads, which tells a cache miss from a hit, and that can refuse
// writes without touching the contents.
class WatchedFile : public CPortableFile {
 public:
  explicit WatchedFile(std::u16string_view path) : CPortableFile(path, OpenMode::ReadWrite) {}

  FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
    ++reads;
    return CPortableFile::Read(buffer, count, read);
  }
  FileError Write(const void* data, uint32_t count, uint32_t* written) override {
    return broken ? kFileFailed : CPortableFile::Write(data, count, written);
  }

  int reads = 0;
  bool broken = false;
};

class ImageTest : public testing::Test {
 protected:
  // 9605 blocks: 300 units of 32 and a last one of 5, so both eviction and the short unit are
  // exercised.
  static constexpr size_t kBlocks = 300 * 32 + 5;  // more than the cache holds; a short last unit

  Access Open(int32_t mode) { return Access(VorxCreateBlockAccessFromImage(path_.c_str(), mode)); }
  Access OpenWatched() {
    auto file = std::make_unique<WatchedFile>(path_);
    // The access takes over the file and this pointer just observes it, so it may be used as long
    // as that access lives.
    file_ = file.get();
    return MakeVorxPtr<CImageFileSystemBlockWriter>(std::move(file), true);
  }

  // The order of these members matters: the path is made by writing the original bytes into the
  // folder, and the model copies them, so each needs those above it.
  TempFolder folder_;
  const std::string original_ = Blocks(kBlocks, 1, 512);
  const std::u16string path_ = folder_.Write("image", original_);
  Model model_{original_, 512};
  WatchedFile* file_ = nullptr;
};

TEST_F(ImageTest, RandomWritesReachTheFileAndLeaveItsSize) {
  {
    const Access access = Open(VORX_BLOCKS_WRITE_TO_FILE);
    model_.Exercise(*access, 3000);
    EXPECT_EQ(Put(*access, kBlocks - 2, model_.Change(kBlocks - 2, 2)), Ok);  // left to the end
  }
  EXPECT_TRUE(folder_.Read("image") == model_.bytes);
}

TEST_F(ImageTest, TheOtherModesLeaveTheFileAlone) {
  // In this mode writes succeed and can be read back through the access, as Exercise checks, yet
  // they do not reach the file.
  model_.Exercise(*Open(VORX_BLOCKS_WRITE), 500);
  for (const Path path : {Path::Cached, Path::Direct}) {
    EXPECT_EQ(Put(*Open(VORX_BLOCKS_READ_ONLY), 0, Blocks(1), path), NotSupported);
  }
  EXPECT_TRUE(folder_.Read("image") == original_);
}

// As the image recorder leaves an image on a volume that takes no file as large.
TEST_F(ImageTest, ASplitImageIsReadWhole) {
  constexpr size_t kPartBlocks = 4000;
  const char* const parts[] = {"split", "split.001", "split.002"};
  for (size_t index = 0; index < std::size(parts); ++index) {
    // substr cuts the last part short, so the parts have 4000, 4000 and 1605 blocks.
    folder_.Write(parts[index], original_.substr(index * kPartBlocks * 512, kPartBlocks * 512));
  }
  for (const int32_t mode : {VORX_BLOCKS_READ_ONLY, VORX_BLOCKS_WRITE}) {
    // Just the first part is named; the others have to be found from it.
    const Access access(VorxCreateBlockAccessFromImage(folder_.Path("split").c_str(), mode));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->GetTrackInfo(0)->block_count, kBlocks);
    // Blocks 3990 to 4009 lie half in the first part and half in the second.
    EXPECT_TRUE(Get(*access, kPartBlocks - 10, 20) == model_.At(kPartBlocks - 10, 20));
    EXPECT_TRUE(Get(*access, kBlocks - 5, 5) == model_.At(kBlocks - 5, 5));
  }
}

TEST_F(ImageTest, RefusesWhatItCannotOpen) {
  EXPECT_FALSE(Open(3));
  EXPECT_FALSE(Open(-1));
  EXPECT_FALSE(VorxCreateBlockAccessFromImage(nullptr, 0));
  // None of these is a drive letter: '[' comes directly after 'Z' and '{' directly after 'z',
  // where a loose range check would let them in.
  for (const auto* drive : {u"1:", u"[:", u"{:"}) {
    EXPECT_FALSE(VorxCreateBlockAccessFromImage(drive, 0));
  }

  const Access missing(
      VorxCreateBlockAccessFromImage(folder_.Path("none").c_str(), VORX_BLOCKS_WRITE_TO_FILE));
  // A missing file still gives an access with a default size, so a caller learns of the problem
  // from the first read or write and not from a null pointer.
  EXPECT_EQ(missing->GetTrackInfo(0)->block_count, 2880u);
  EXPECT_FALSE(Get(*missing, 0, 1));
  EXPECT_EQ(Put(*missing, 0, Blocks(1), Path::Direct), WriteFailed);
}

TEST_F(ImageTest, KeepsToTheEndOfTheTrack) {
  Access access = Open(VORX_BLOCKS_WRITE_TO_FILE);
  EXPECT_TRUE(Get(*access, kBlocks - 5, 5) == model_.At(kBlocks - 5, 5));
  EXPECT_FALSE(Get(*access, kBlocks - 5, 6));
  EXPECT_FALSE(Get(*access, kNoBlock, 1));
  // A count whose bytes wrap around in 32 or 64 bits is no small one.
  uint64_t done = 0;
  char block[512];
  // (2^55 + 1) * 512 is 2^64 + 512, which wraps to 512 and would just fit the buffer. The count
  // has to be checked before it is multiplied.
  EXPECT_EQ(access->ReadDirect(block, 0, (uint64_t{1} << 55) + 1, &done), ReadFailed);

  // What crosses the end is written at once, and a pending last unit does not undo it.
  EXPECT_EQ(Put(*access, kBlocks - 4, model_.Change(kBlocks - 4, 3)), Ok);
  // Starts inside the pending blocks and runs 68 past the end. The model grows by these 68, so the
  // last comparison also requires the file to have grown.
  EXPECT_EQ(Put(*access, kBlocks - 2, model_.Change(kBlocks - 2, 70)), Ok);
  EXPECT_TRUE(Get(*access, kBlocks - 5, 5) == model_.At(kBlocks - 5, 5));
  access.reset();
  EXPECT_TRUE(folder_.Read("image") == model_.bytes);
}

TEST_F(ImageTest, EvictsTheLeastRecentlyUsedHalf) {
  const Access access = OpenWatched();
  // Answers whether reading the first block of a unit had to go to the file. Asking also loads the
  // unit and makes it the most recently used, so the order of the checks below matters.
  const auto misses = [&](uint64_t unit) {
    const int before = file_->reads;
    Get(*access, unit * 32, 1);
    return file_->reads > before;
  };
  for (uint64_t unit = 0; unit < 200; ++unit) EXPECT_TRUE(misses(unit));
  // A hit that renews unit 0. Loading unit 200 then drops the 100 units used longest ago, which
  // are 1 to 100, so 0 and 101 remain. Unit 100 is asked last, as its miss loads it again.
  EXPECT_FALSE(misses(0));
  EXPECT_TRUE(misses(200));
  EXPECT_FALSE(misses(0));
  EXPECT_FALSE(misses(101));
  EXPECT_TRUE(misses(100));
}

TEST_F(ImageTest, KeepsWhatItCannotWriteBackUntilItCan) {
  Access access = OpenWatched();
  file_->broken = true;
  for (uint64_t unit = 0; unit < 200; ++unit) {
    // Two blocks within each of 200 units leave the whole cache full of units that must be written
    // before they can be dropped.
    ASSERT_EQ(Put(*access, unit * 32 + 1, model_.Change(unit * 32 + 1, 2)), Ok);
  }
  // The model is left alone here, since this write must fail and leave no trace in the file.
  EXPECT_EQ(Put(*access, 250 * 32, Blocks(1)), WriteFailed);  // no room can be made
  EXPECT_EQ(access->Flush(), WriteFailed);
  // A direct read would bypass the newer data in the cache, so it has to fail while that data
  // cannot be written.
  EXPECT_FALSE(Get(*access, 1, 1, Path::Direct)) << "the file is out of date";

  file_->broken = false;
  EXPECT_EQ(access->Flush(), Ok);
  access.reset();
  EXPECT_TRUE(folder_.Read("image") == model_.bytes);
}

TEST_F(ImageTest, AVolumeIsReadBytewiseUpToItsEnd) {
  CNTPartitionReadFile volume(platform::VolumeDevice{path_}, VolumeLock::Never);
  ASSERT_EQ(volume.GetLength(), static_cast<int64_t>(original_.size()));
  // These start or end inside a 512-byte sector or on its edge: 510 + 10 crosses one, 510 + 1026
  // ends exactly at 1536. The fourth gets 700 of the 2000 bytes, and the last starts at the end
  // and gets none, still without an error.
  const std::pair<size_t, uint32_t> ranges[] = {
      {510, 10}, {510, 1026}, {1024, 1030}, {original_.size() - 700, 2000}, {original_.size(), 1}};
  for (const auto& [offset, count] : ranges) {
    std::string data(count, '?');
    uint32_t read = 0;
    ASSERT_EQ(volume.Seek(SeekOrigin::Start, offset), kFileOk);
    volume.Close();  // it keeps its place
    ASSERT_EQ(volume.Read(data.data(), count, &read), kFileOk);
    // substr also stops at the end of the original, so the comparison checks the number of bytes
    // read along with their values.
    EXPECT_TRUE(data.substr(0, read) == original_.substr(offset, count)) << offset;
  }
  // The last range left the position at the very end, so one byte further is outside.
  EXPECT_EQ(volume.Seek(SeekOrigin::Current, 1), kFileFailed);
  EXPECT_EQ(volume.Seek(SeekOrigin::Start, -1), kFileFailed);

  const ScopedErrorRollback errors;
  // A volume that cannot be opened still gives an object, which carries the error itself and also
  // adds an entry to the error list.
  EXPECT_EQ(CreatePartitionReadFile(26, VolumeLock::Never)->GetError(), kFileFailed);
  EXPECT_TRUE(errors.HasNewEntries());
}

}  // namespace
}  // namespace vorx::test
