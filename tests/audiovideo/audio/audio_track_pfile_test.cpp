/*
 * Reads a range of disc blocks as one file through CAudioTrackPFile, with a scripted drive in
 * place of a real one. AudioDisc computes each byte from its block and offset, so a test can tell
 * which block any byte of the result came from. It also records the size and sub-channel mode of
 * the reads it gets, which shows how the file splits a request. Tests set the drive's properties
 * and bad blocks before they make the file, then compare the data, the recorded calls and the
 * error values.
 */
#include "audiovideo/audio/audio_track_pfile.h"

#include <gtest/gtest.h>

#include <set>

#include "audiovideo/audio/audio_item.h"
#include "support/errors/error_list.h"
#include "tests/core/scripted_driver.h"

namespace vorx::test {
namespace {

// A disc of audio blocks whose byte at offset i of block b is (b + i) mod 251.
class AudioDisc final : public ScriptedDriver {
 public:
  // A drive that reads audio accurately is the starting point; single tests change these values
  // before they create the file.
  AudioDisc() {
    values[DriveProperty::CanReadAudio] = 1;
    values[DriveProperty::AudioReadingIsAccurate] = 1;
  }

  // Remembers the mode for ReadCd, which refuses to read in any but audio mode. A read that
  // succeeds thus proves that the file selected the mode first.
  DriveError SelectReadMode(TRACKMODE mode) override {
    mode_ = mode;
    return DriveError::Ok;
  }
  DriveError LeaveReadMode() override {
    mode_ = TRM_ILLEGAL_MODE;
    return DriveError::Ok;
  }
  // Behind each block the sub-channel bytes that the mode asks for, all kSubChannelByte.
  DriveError ReadCd(void* buffer, int32_t block, uint32_t count, SubChannelMode mode) override {
    // This refusal leaves no trace in `reads`, while a read that hits a bad block is recorded
    // before it fails.
    if (mode_ != TRM_AUDIO_NOPRE) return DriveError::IllegalTrackMode;
    reads.push_back(count);
    modes.push_back(mode);
    for (uint32_t i = 0; i < count; ++i) {
      // One bad block fails the whole request and nothing is written to the buffer, not even for
      // the good blocks before it.
      if (bad_blocks.contains(block + static_cast<int32_t>(i))) return DriveError::ReadError;
    }
    const uint32_t block_size = kCdFrameBytes + GetSubChannelSize(mode);
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count * block_size; ++i) {
      const uint32_t offset = i % block_size;
      // The quotient gives the block and the remainder the place in it. With 2368-byte blocks, i =
      // 2370 is byte 2 of the second block.
      out[i] = offset < kCdFrameBytes ? ByteAt(block + static_cast<int32_t>(i / block_size), offset)
                                      : kSubChannelByte;
    }
    return DriveError::Ok;
  }

  static constexpr uint8_t kSubChannelByte = 0xA5;
  static uint8_t ByteAt(int32_t block, uint32_t offset) {
    return static_cast<uint8_t>((block + offset) % 251);
  }

  std::set<int32_t> bad_blocks;
  std::vector<uint32_t> reads;
  std::vector<SubChannelMode> modes;

 private:
  TRACKMODE mode_ = TRM_ILLEGAL_MODE;
};

TEST(AudioTrackPFile, ReadsPartsOfBlocksAndClearsWhatLiesPastTheEnd) {
  AudioDisc disc;
  CAudioTrackPFile file(&disc, 0, 99, AudioSubChannel::None, false);
  ASSERT_EQ(file.GetError(), kFileOk);
  uint64_t size = 0;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 235200u);

  std::vector<uint8_t> bytes(4704, 0xEE);
  uint32_t read = 0;
  // Block 99 begins at 99 * 2352 = 232848, so 234000 is its byte 1152 and 1200 bytes remain to the
  // end at 235200. The buffer was filled with 0xEE, so the zeros behind them must come from Read.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 234000), kFileOk);
  ASSERT_EQ(file.Read(bytes.data(), 4704, &read), kFileOk);
  EXPECT_EQ(read, 1200u);
  EXPECT_EQ(bytes[0], AudioDisc::ByteAt(99, 234000 - 99 * 2352));
  EXPECT_EQ(bytes[1200], 0);
  EXPECT_EQ(bytes[4703], 0);
}

TEST(AudioTrackPFile, ReadsAtMostTwentySevenBlocksAtOnce) {
  AudioDisc disc;
  CAudioTrackPFile file(&disc, 10, 109, AudioSubChannel::None, false);
  std::vector<uint8_t> bytes(28 * 2352);
  EXPECT_EQ(file.ReadBlocks(bytes.data(), 10, 28), DriveError::Failed);
  ASSERT_TRUE(file.OpenReading());
  EXPECT_EQ(file.ReadBlocks(bytes.data(), 10, 27), DriveError::Ok);
  EXPECT_EQ(disc.reads, std::vector<uint32_t>{27});

  disc.reads.clear();
  uint32_t read = 0;
  // The request starts 100 bytes into block 10. It takes the other 2252 bytes of that block, then
  // 27 whole blocks, then 100 bytes of block 38: three reads of 1, 27 and 1 blocks.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 100), kFileOk);
  ASSERT_EQ(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read), kFileOk);
  EXPECT_EQ(read, bytes.size());
  EXPECT_EQ(bytes[0], AudioDisc::ByteAt(10, 100));  // from byte 100 of the first block
  EXPECT_EQ(bytes[2252], AudioDisc::ByteAt(11, 0));
  EXPECT_EQ(disc.reads, (std::vector<uint32_t>{1, 27, 1}));
  // 235200 is the size of the file, and a seek to exactly that place already fails.
  EXPECT_EQ(file.Seek(SeekOrigin::Start, 235200), kFileFailed);
}

// The drive's own order is corrected once, and only in the samples.
TEST(AudioTrackPFile, PutsSamplesInOrderForADriveThatSwapsThem) {
  const struct {
    AudioSubChannel sub_channel;
    SubChannelMode read_as;
    uint32_t block_size;
  } cases[] = {
      {AudioSubChannel::None, SubChannelMode::None, 2352},
      {AudioSubChannel::Plain, SubChannelMode::None, 2352},
      {AudioSubChannel::Q, SubChannelMode::Q, 2368},
      {AudioSubChannel::RawPW, SubChannelMode::RawPW, 2448},
      {AudioSubChannel::PackedRW, SubChannelMode::PackedRW, 2448},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sub_channel));
    // Order 1 stands for a drive that delivers the two bytes of each sample swapped.
    for (int32_t order : {0, 1}) {
      AudioDisc disc;
      disc.values[DriveProperty::AudioByteOrder] = order;
      CAudioTrackPFile file(&disc, 0, 9, c.sub_channel, false);
      ASSERT_EQ(file.GetBlockSize(), c.block_size);
      std::vector<uint8_t> bytes(2 * c.block_size);
      uint32_t read = 0;
      ASSERT_EQ(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read), kFileOk);
      const std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 4);
      const std::vector<uint8_t> in_order = {0, 1, 2, 3};
      const std::vector<uint8_t> swapped = {1, 0, 3, 2};
      EXPECT_EQ(first, order == 1 ? swapped : in_order);
      // The second block starts one block size further on, sub-channel bytes included, and its
      // samples are swapped in pairs from its own first byte.
      EXPECT_EQ(bytes[c.block_size + 1], AudioDisc::ByteAt(1, order == 1 ? 0 : 1));
      // Without sub-channel data the last byte of the block is a sample byte, so it too changes
      // places with its neighbour, offset 2350 instead of 2351.
      EXPECT_EQ(bytes[c.block_size - 1], c.block_size > 2352 ? AudioDisc::kSubChannelByte
                                                             : AudioDisc::ByteAt(0, 2351 - order));
      // One entry means that both blocks came in a single read, in the mode that belongs to the
      // sub-channel choice.
      EXPECT_EQ(disc.modes, std::vector{c.read_as});
    }
  }
}

TEST(AudioTrackPFile, FailsAtABadBlockUnlessToldToGoOn) {
  for (bool go_on : {false, true}) {
    AudioDisc disc;
    disc.bad_blocks = {5};
    CAudioTrackPFile file(&disc, 0, 19, AudioSubChannel::None, /*quiet=*/false,
                          {.continue_after_error = go_on});
    std::vector<uint8_t> bytes(20 * 2352, 0xEE);
    uint32_t read = 0;
    // The mark is set before the read, so that entries left by earlier work do not count.
    const ErrorMark mark;
    const FileError error = file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read);
    EXPECT_TRUE(mark.HasNewEntries());
    if (!go_on) {
      // The drive's error value is passed on unchanged as the file's error.
      EXPECT_EQ(error, static_cast<FileError>(DriveError::ReadError));
      continue;
    }
    ASSERT_EQ(error, kFileOk);
    EXPECT_EQ(read, bytes.size());
    EXPECT_EQ(bytes[5 * 2352 + 7], 0);  // the bad block is silence
    // The drive refuses any request that contains block 5, so the data of block 6 can be here only
    // if the file read again without the bad block.
    EXPECT_EQ(bytes[6 * 2352], AudioDisc::ByteAt(6, 0));
  }
}

TEST(AudioTrackPFile, IsUnusableOnADriveThatCannotReadAudio) {
  AudioDisc disc;
  disc.values[DriveProperty::CanReadAudio] = 0;
  CAudioTrackPFile file(&disc, 0, 9, AudioSubChannel::None, false);
  EXPECT_NE(file.GetError(), kFileOk);
  // Here the range ends before it starts and there is no drive either.
  CAudioTrackPFile backwards(nullptr, 9, 0, AudioSubChannel::None, false);
  EXPECT_NE(backwards.GetError(), kFileOk);
}

}  // namespace
}  // namespace vorx::test
