// Plug-in audio items over the decoders of kelaudioplug, read through the chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audiovideo/audio/plug_audio_item.h"
#include "core/audio/audio_plugin_manager.h"
#include "tests/audiovideo/audio/memory_audio_item.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

class PlugAudioItemJudged : public ::testing::Test {
 protected:
  // The items are locals of the test bodies, so they are destroyed before the plug-in manager is
  // unloaded here.
  ~PlugAudioItemJudged() override { UnloadAudioPluginManager(); }

  // Converts the file to headerless signed 16-bit little-endian stereo, the layout of the bytes
  // that the items deliver, so that the two can be compared byte by byte.
  std::vector<uint8_t> SoxRaw(std::string_view name) {
    MustRun("sox " + Quote(folder_.Host(name)) + " -t raw -e signed -b 16 -L -c 2 " +
            Quote(folder_.Host("judged.raw")));
    const std::string raw = folder_.Read("judged.raw");
    return {raw.begin(), raw.end()};
  }

  TempFolder folder_;
};

// The first track loses the second that the next one fades over; the rest of each is what its
// decoder gives: sox's samples for the WAV file, the decoder's own for the MP3 file.
TEST_F(PlugAudioItemJudged, ReadsAWavFileAndACrossFadedMp3FileAsTheirDecodersGiveThem) {
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder_.Host("a.wav")) +
          " synth 6 sine 440 sine 445 gain -1");
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder_.Host("b.wav")) +
          " synth 6 square 300 sine 1200 gain -2");
  MustRun("lame --quiet " + Quote(folder_.Host("b.wav")) + " " + Quote(folder_.Host("b.mp3")));
  CPlugAudioItem first(folder_.Path("a.wav"));
  CPlugAudioItem second(folder_.Path("b.mp3"));
  ASSERT_TRUE(first.IsValid() && second.IsValid());
  // 6 s at 75 blocks a second. The MP3 file must come to the same 450, although encoding to MP3
  // usually pads the sound.
  EXPECT_EQ(first.GetSizeInBlocks(), 450u);
  EXPECT_EQ(second.GetSizeInBlocks(), 450u);
  first.SetNextItem(&second);
  // 75 blocks are 1 s. The first track therefore gives up its last second and delivers 5 s, while
  // the second keeps its full 6 s with the mix in its first one.
  ASSERT_TRUE(second.SetCrossFadeLength(75, 75, 1));
  ASSERT_TRUE(first.PrepareFilters() && second.PrepareFilters());
  std::vector<uint8_t> first_bytes, second_bytes;
  ASSERT_TRUE(ReadTrack(first, first_bytes));
  ASSERT_TRUE(ReadTrack(second, second_bytes));
  ASSERT_EQ(first_bytes.size(), 5u * kCdBytesPerSecond);
  ASSERT_EQ(second_bytes.size(), 6u * kCdBytesPerSecond);

  const std::vector<uint8_t> wav = SoxRaw("a.wav");
  EXPECT_TRUE(std::equal(first_bytes.begin(), first_bytes.end(), wav.begin()));
  // An item without neighbours has no fade, so its samples serve as the reference for the MP3
  // file.
  CPlugAudioItem plain(folder_.Path("b.mp3"));
  ASSERT_TRUE(plain.Open());
  std::vector<uint8_t> decoded(second_bytes.size());
  uint32_t read = 0;
  ASSERT_EQ(plain.ReadSamples(decoded.data(), static_cast<uint32_t>(decoded.size()), &read), 0);
  plain.Close();
  EXPECT_TRUE(std::equal(second_bytes.begin() + kCdBytesPerSecond, second_bytes.end(),
                         decoded.begin() + kCdBytesPerSecond));
  // Proves that the fade took place: the first second must differ from the plain decoding, or the
  // comparison above would also pass with no mixing at all.
  EXPECT_FALSE(std::equal(second_bytes.begin(), second_bytes.begin() + kCdBytesPerSecond,
                          decoded.begin()));  // the fade
}

// Both are turned down by the constructor, so IsValid is already false before anything is opened,
// and Open must fail as well instead of delivering silence.
TEST_F(PlugAudioItemJudged, RefusesAMissingOrUndecodableFileWhenBound) {
  folder_.Write("text.mp3", std::string(20000, 'x'));
  for (const char* name : {"missing.wav", "text.mp3"}) {
    CPlugAudioItem item(folder_.Path(name));
    EXPECT_FALSE(item.IsValid()) << name;
    EXPECT_FALSE(item.Open()) << name;
  }
}

}  // namespace
}  // namespace vorx::test
