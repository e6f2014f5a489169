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
  AudioDisc() {
    values[DriveProperty::CanReadAudio] = 1;
    values[DriveProperty::AudioReadingIsAccurate] = 1;
  }

  DriveError SelectReadMode(TRACKMODE mode) override {
    mode_ = mode;
    return DriveError::Ok;
  }
  DriveError LeaveReadMode() override {
    mode_ = TRM_ILLEGAL_MODE;
    return DriveError::Ok;
  }
  DriveError ReadSectorsAlt(void* buffer, int32_t block, uint32_t count) override {
    if (mode_ != TRM_AUDIO_NOPRE) return DriveError::IllegalTrackMode;
    reads.push_back(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (bad_blocks.contains(block + static_cast<int32_t>(i))) return DriveError::ReadError;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count * kCdFrameBytes; ++i) {
      out[i] = static_cast<uint8_t>((block + i / kCdFrameBytes + i % kCdFrameBytes) % 251);
    }
    return DriveError::Ok;
  }

  static uint8_t ByteAt(int32_t block, uint32_t offset) {
    return static_cast<uint8_t>((block + offset) % 251);
  }

  std::set<int32_t> bad_blocks;
  std::vector<uint32_t> reads;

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
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 100), kFileOk);
  ASSERT_EQ(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read), kFileOk);
  EXPECT_EQ(read, bytes.size());
  EXPECT_EQ(bytes[0], AudioDisc::ByteAt(10, 100));  // from byte 100 of the first block
  EXPECT_EQ(bytes[2252], AudioDisc::ByteAt(11, 0));
  EXPECT_EQ(disc.reads, (std::vector<uint32_t>{1, 27, 1}));
  EXPECT_EQ(file.Seek(SeekOrigin::Start, 235200), kFileFailed);
}

TEST(AudioTrackPFile, PutsSamplesInOrderForADriveThatSwapsThem) {
  AudioDisc disc;
  disc.values[DriveProperty::AudioByteOrder] = 1;
  CAudioTrackPFile file(&disc, 0, 9, AudioSubChannel::None, false);
  std::vector<uint8_t> bytes(4);
  uint32_t read = 0;
  ASSERT_EQ(file.Read(bytes.data(), 4, &read), kFileOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 3, 2}));
}

TEST(AudioTrackPFile, FailsAtABadBlockUnlessToldToGoOn) {
  for (bool go_on : {false, true}) {
    AudioDisc disc;
    disc.bad_blocks = {5};
    CAudioTrackPFile file(&disc, 0, 19, AudioSubChannel::None, /*quiet=*/false,
                          {.continue_after_error = go_on});
    std::vector<uint8_t> bytes(20 * 2352, 0xEE);
    uint32_t read = 0;
    const ErrorMark mark;
    const FileError error = file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read);
    EXPECT_TRUE(mark.HasNewEntries());
    if (!go_on) {
      EXPECT_EQ(error, static_cast<FileError>(DriveError::ReadError));
      continue;
    }
    ASSERT_EQ(error, kFileOk);
    EXPECT_EQ(read, bytes.size());
    EXPECT_EQ(bytes[5 * 2352 + 7], 0);  // the bad block is silence
    EXPECT_EQ(bytes[6 * 2352], AudioDisc::ByteAt(6, 0));
  }
}

TEST(AudioTrackPFile, IsUnusableOnADriveThatCannotReadAudio) {
  AudioDisc disc;
  disc.values[DriveProperty::CanReadAudio] = 0;
  CAudioTrackPFile file(&disc, 0, 9, AudioSubChannel::None, false);
  EXPECT_NE(file.GetError(), kFileOk);
  CAudioTrackPFile backwards(nullptr, 9, 0, AudioSubChannel::None, false);
  EXPECT_NE(backwards.GetError(), kFileOk);
}

}  // namespace
}  // namespace vorx::test
