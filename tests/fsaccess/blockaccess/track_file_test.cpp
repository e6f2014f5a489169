/*
 * Reads a range of CD blocks as a byte file and checks offsets, short reads, unreadable blocks and
 * two readers on one drive. Each test compares what the file returns with disc_, the content of
 * the inserted disc. SetUp clears the error list, so the error texts checked later come from the
 * test itself.
 */
#include "fsaccess/files/track_pfile.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"

namespace vorx::test {
namespace {

class TrackFileTest : public DriveBlocksTest {
 protected:
  void SetUp() override {
    DriveBlocksTest::SetUp();
    Insert("cd-rom", disc_);
    ERRClearErrors();
  }

  // Cuts the buffer to the count that Read reports, so a short read shows as a shorter string.
  std::string Read(PFile& file, uint32_t count, FileError expected = kFileOk) {
    std::string data(count, '?');
    uint32_t read = 0;
    EXPECT_EQ(file.Read(data.data(), count, &read), expected);
    return data.substr(0, read);
  }

  std::string disc_ = Blocks(300);
};

TEST_F(TrackFileTest, ReadsAnyBytesOfItsBlocks) {
  // Both block numbers are included: 10 to 109 makes 100 blocks.
  CTrackPFile file(&driver(), 10, 109, 2048);
  const std::string track = disc_.substr(10 * 2048, 100 * 2048);
  // The last range asks for 50000 bytes where 15 * 2048 - 1 = 30719 are left; the read is short
  // but no error, and it leaves the file at its end.
  const std::pair<size_t, uint32_t> ranges[] = {
      {0, 65536}, {100, 50}, {100, 9000}, {2048, 2049}, {85 * 2048 + 1, 50000}};
  for (const auto& [offset, count] : ranges) {
    ASSERT_EQ(file.Seek(SeekOrigin::Start, offset), kFileOk);
    EXPECT_TRUE(Read(file, count) == track.substr(offset, count)) << offset;
  }
  EXPECT_EQ(Read(file, 1), "");
  EXPECT_EQ(file.Seek(SeekOrigin::Start, track.size()), kFileFailed);
  // An offset from the end counts backwards, so 3 gives the last three bytes.
  EXPECT_EQ(file.Seek(SeekOrigin::End, 3), kFileOk);
  EXPECT_EQ(Read(file, 3), track.substr(track.size() - 3));

  CTrackPFile backwards(&driver(), 5, 4, 2048), odd_size(&driver(), 0, 9, 100000);
  EXPECT_EQ(Read(backwards, 1, CTrackPFile::kUnusable), "");
  EXPECT_EQ(Read(odd_size, 1, CTrackPFile::kUnusable), "");
}

TEST_F(TrackFileTest, UnreadableBlocksFailTheReadOrComeAsZeros) {
  for (const uint32_t block : {5, 6, 7}) drive_.FailReads(block);
  CTrackPFile strict(&driver(), 0, 99, 2048);
  EXPECT_TRUE(Read(strict, 20 * 2048, FileError(DriveError::ReadError)) ==
              disc_.substr(0, 5 * 2048));
  EXPECT_TRUE(ERRMyList().IsEmpty());

  CTrackPFile lenient(&driver(), 0, 99, 2048, {IgnoreReadErrors::WithSyncPattern, false});
  disc_.replace(5 * 2048, 3 * 2048, 3 * 2048, 0);
  EXPECT_TRUE(Read(lenient, 20 * 2048) == disc_.substr(0, 20 * 2048));
  // On a CD, LBA 5 is frame 155 with the 150 frames of lead time, or 2 seconds and 5 frames at 75
  // a second.
  EXPECT_EQ(GetErrorDescription(ERRGetAllErrors().front(), true),
            u"Unrecoverable read error at\n00:02.05");
  EXPECT_EQ(GetLatestErrorDescription(true), u"Read error from LBA 5 to 7");
}

TEST_F(TrackFileTest, ReadersWithDifferentBlockSizesShareADrive) {
  CTrackPFile cooked(&driver(), 0, 99, 2048), raw(&driver(), 0, 99, 2352);
  raw.SetReadOptions(true);
  drive_.FailReads(0);
  ASSERT_EQ(cooked.Seek(SeekOrigin::Start, 2048), kFileOk);
  EXPECT_TRUE(Read(cooked, 2048) == disc_.substr(2048, 2048));
  // An ignored raw block comes as the 12 sync bytes (00, ten FF, 00) and 2340 zeros. The cooked
  // reader then goes on at its own position with its own block size.
  EXPECT_TRUE(Read(raw, 2352) == '\0' + std::string(10, '\xFF') + std::string(2341, 0));
  EXPECT_TRUE(Read(cooked, 2048) == disc_.substr(4096, 2048));
}

}  // namespace
}  // namespace vorx::test
