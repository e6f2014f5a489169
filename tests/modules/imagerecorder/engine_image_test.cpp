// The images that the recorder describes, read back by the engine's reader. The reader itself is
// judged by images made by hand (tests/imagecopy).
#include "modules/imagerecorder/engine_image_writer.h"

#include <gtest/gtest.h>

#include "foundation/files/mem_pfile.h"
#include "foundation/files/split_file.h"
#include "imagecopy/image/image_reader.h"
#include "imagecopy/image/image_track_layout.h"
#include "modules/imagerecorder/image_recorder.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using imagerecorder::EngineImageWriter;

// The image of the plan, with each track's blocks filled with its number.
std::optional<ImageContents> WriteAndRead(const SessionPlan& plan, DISC_MEDIA_TYPE medium,
                                          uint32_t layer_break = 0) {
  // The same plan serves the writer and the loop below, so the bytes laid down agree with the
  // blocks that the description counts.
  const EngineImageWriter writer(plan, medium, layer_break);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < plan.tracks.size(); ++i) {
    // Only a track's own blocks are stored; its pause adds no bytes. With 100 blocks of 2048 bytes
    // in track 1, track 2 therefore begins at byte 204800, whatever its pause_blocks say.
    bytes.insert(bytes.end(), size_t{plan.tracks[i].blocks} * writer.BlockSize(i),
                 static_cast<uint8_t>(i + 1));
  }
  // The description goes behind the data of the last track, so the reader has to find it from a
  // file that starts with plain blocks.
  const std::vector<uint8_t> description = writer.Describe();
  bytes.insert(bytes.end(), description.begin(), description.end());
  CMemPFile file(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return ReadImageFile(&file);
}

// An absent track or index becomes INT32_MIN, which no expected start equals, so it fails the
// comparison instead of passing for block 0.
int32_t Start(const ImageContents& image, int32_t track, int32_t index) {
  return GetImageTrackStart(image, track, index).value_or(INT32_MIN);
}

TEST(EngineImage, DescribesASessionWrittenAtOnce) {
  SessionPlan plan{.disc_at_once = true,
                   .close_disc = false,
                   .cd_writing = CdWriting::CueSheet,
                   .mcn = "0123456789012",
                   .cd_text = std::vector<uint8_t>(36, 0x80)};
  plan.tracks = {
      {.mode = TRM_DATA_MODE1, .pause_blocks = 150, .blocks = 100, .control = 4},
      {.mode = TRM_AUDIO_NOPRE,
       .pause_blocks = 150,
       .blocks = 300,
       .index_marks = {75},
       .isrc = "USABC1234567"},
      {.mode = TRM_AUDIO_NOPRE, .pause_blocks = 0, .blocks = 200},
  };
  const std::optional<ImageContents> read = WriteAndRead(plan, DISC_MEDIA_TYPE::CDR);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 3u);
  // Starts count blocks on the disc, pauses included, from index 1 of the first track, whose own
  // pause lies before 0. Track 2 has its pause at 100, its index 1 at 100 + 150 = 250 and its mark
  // 75 blocks later at 325. Its 300 blocks end at 550, where track 3 follows without a pause.
  EXPECT_EQ(Start(*read, 1, 1), 0);
  EXPECT_EQ(Start(*read, 2, 0), 100);
  EXPECT_EQ(Start(*read, 2, 1), 250);
  EXPECT_EQ(Start(*read, 2, 2), 325);
  EXPECT_EQ(Start(*read, 3, 1), 550);
  EXPECT_EQ(read->tracks[0].properties.control, 4);
  EXPECT_EQ(read->tracks[1].properties.mode, TRM_AUDIO_NOPRE);
  // The length is given because the comparison must not rely on a terminator behind the twelve
  // characters.
  EXPECT_EQ(std::string(read->tracks[1].properties.isrc.data(), 12), "USABC1234567");
  // Unlike the starts above, this is a byte offset in the file, so the 150 pause blocks don't
  // count.
  EXPECT_EQ(read->tracks[1].data_begin, 100u * 2048);
  EXPECT_EQ(read->tracks[2].DataLength(), 200u * 2352);
  EXPECT_EQ(std::string(read->catalog_number.data(), 13), "0123456789012");
  EXPECT_EQ(read->cd_text, plan.cd_text);
  EXPECT_EQ(read->recorded_medium, static_cast<uint32_t>(DISC_MEDIA_TYPE::CDR));
  EXPECT_EQ(read->sessions, std::vector<uint32_t>{3});
}

TEST(EngineImage, DescribesTracksWrittenTrackAtOnce) {
  SessionPlan plan{.close_disc = false};
  plan.tracks = {{.mode = TRM_DATA_MODE1, .pause_blocks = 150, .blocks = 400, .control = 4},
                 {.mode = TRM_DATA_MODE2_2336, .pause_blocks = 150, .blocks = 300, .control = 4}};
  const std::optional<ImageContents> read = WriteAndRead(plan, DISC_MEDIA_TYPE::CDR);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 2u);
  EXPECT_FALSE(read->finalize);
  // The start is that of index 1: 400 blocks of the first track and a pause of 150 make 550. The
  // pause itself is kept apart, as the length of index 0.
  EXPECT_EQ(read->tracks[1].record.start_block, 550u);
  EXPECT_EQ(read->tracks[1].properties.index_blocks[0], 150u);
  EXPECT_EQ(read->tracks[1].properties.block_size, 2336u);
  EXPECT_EQ(Start(*read, 2, 1), 550);
  // The type of the disc follows from the modes of its tracks; here the second one is a mode 2
  // track.
  EXPECT_EQ(read->toc_type, DISC_TOC_TYPE::CdRomXa);
}

TEST(EngineImage, KeepsTheLayerBreakOfADoubleLayerDisc) {
  SessionPlan plan{.disc_at_once = true};
  plan.tracks = {{.mode = TRM_DATA_MODE1, .blocks = 1000, .control = 4}};
  // The break is the number of the last block on the first layer, so 499 puts 500 of the 1000
  // blocks there.
  const std::optional<ImageContents> read = WriteAndRead(plan, DISC_MEDIA_TYPE::DVD_P_R9, 499);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->layer0_last_block, 499u);
  EXPECT_EQ(read->recorded_medium, static_cast<uint32_t>(DISC_MEDIA_TYPE::DVD_P_R9));
  // The plan leaves close_disc at its default, which must come back as a finalized disc; the
  // track-at-once test covers the opposite.
  EXPECT_TRUE(read->finalize);
}

// The recorder writes each track in the blocks of its mode, and one session a burn.
TEST(EngineImage, TheRecorderWritesOneSessionInTheBlocksOfItsModes) {
  const TempFolder folder;
  // The recorder gets only a pointer to this file, so the file is declared first and outlives it.
  CSplittedImageFile file(folder.Path("disc.vrn"), /*write=*/true);
  imagerecorder::ImageRecorder recorder;
  ASSERT_EQ(recorder.SetPropertyPtr(DriveProperty::OutputFile, &file), DriveError::Ok);
  ASSERT_EQ(recorder.SetProperty(DriveProperty::BurnLock, 1), DriveError::Ok);
  SessionPlan plan{.disc_at_once = true, .cd_writing = CdWriting::CueSheet};
  plan.tracks = {{.mode = TRM_DATA_MODE1, .pause_blocks = 150, .blocks = 2, .control = 4},
                 {.mode = TRM_AUDIO_NOPRE, .pause_blocks = 150, .blocks = 3}};
  // A refused BeginSession or EndSession gives false instead of a failed expectation, because one
  // of the calls below is meant to be refused. The steps in between have no such excuse and are
  // expected to succeed.
  const auto write_session = [&] {
    if (recorder.BeginSession(plan) != DriveError::Ok) return false;
    for (size_t i = 0; i < plan.tracks.size(); ++i) {
      // BeginTrack overwrites the -1 with the block at which WriteSectors must go on.
      int32_t start = -1;
      EXPECT_EQ(recorder.BeginTrack(i, start), DriveError::Ok);
      const uint32_t size = static_cast<uint32_t>(GetTrackModeBlockSize(plan.tracks[i].mode));
      const std::vector<uint8_t> blocks(size_t{plan.tracks[i].blocks} * size,
                                        static_cast<uint8_t>(i + 1));
      EXPECT_EQ(recorder.WriteSectors(blocks.data(), start, plan.tracks[i].blocks), DriveError::Ok);
      EXPECT_EQ(recorder.EndTrack(), DriveError::Ok);
    }
    return recorder.EndSession() == DriveError::Ok;
  };
  ASSERT_TRUE(write_session());
  EXPECT_FALSE(write_session());  // it would replace the first

  // The writing file object is still open here, so EndSession alone must have made the image
  // complete on disk.
  CSplittedImageFile image(folder.Path("disc.vrn"), /*write=*/false);
  const std::optional<ImageContents> read = ReadImageFile(&image);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tracks.size(), 2u);
  EXPECT_EQ(read->tracks[0].DataLength(), 2u * 2048);
  EXPECT_EQ(read->tracks[1].data_begin, 2u * 2048);
  EXPECT_EQ(read->tracks[1].DataLength(), 3u * 2352);
  // Two data blocks and the pause of 150 put the second track at 152, though its bytes follow
  // those of the first directly.
  EXPECT_EQ(GetImageTrackStart(*read, 2, 1), 152);
  const std::string bytes = folder.Read("disc.vrn");
  // 4096 is the length of the two data blocks; from there on stand the three audio blocks, filled
  // with the number of their track.
  EXPECT_EQ(bytes.substr(4096, 3 * 2352), std::string(3 * 2352, '\x02'));

  // The next burn writes the image anew.
  ASSERT_EQ(recorder.SetProperty(DriveProperty::BurnLock, 0), DriveError::Ok);
  // Releasing the lock and taking it again starts a new burn, so the same call that was refused
  // above now succeeds.
  ASSERT_EQ(recorder.SetProperty(DriveProperty::BurnLock, 1), DriveError::Ok);
  EXPECT_TRUE(write_session());
}

}  // namespace
}  // namespace vorx::test
