/*
 * Judges the audio chain by programs that share no code with it. The first test sends two
 * generated WAV files through linked audio items and has a Python script recompute the cross-fade
 * from the same files, value by value. The second writes converted CD audio to WAV files and asks
 * soxi for their properties. Both need sox, and the first also python3, on the machine that runs
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "audiovideo/audio/wave_audio_item.h"
#include "audiovideo/audio/wave_pfile.h"
#include "support/text/text.h"
#include "tests/audiovideo/audio/memory_audio_item.h"
#include "tests/audiovideo/judged/expected_fade.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

TEST(CrossFadeJudged, MixesTheOverlapOfTwoWaveFilesAsAnIndependentProgramDoes) {
  TempFolder folder;
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host("a.wav")) +
          " synth 6 sine 440 sine 445 gain -1");
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host("b.wav")) +
          " synth 6 square 300 sine 1200 gain -2");
  folder.Write("fade.py", kExpectedFade);
  CWaveAudioItem first(folder.Path("a.wav"));
  CWaveAudioItem second(folder.Path("b.wav"));
  first.SetNextItem(&second);
  // 150 blocks at 75 a second are a fade of 2 s. Two tracks of 6 s overlapping by that much give
  // 10 s together, and the mixed part is delivered at the start of the second track, so only its
  // bytes go to the script.
  second.SetCrossFadeLength(150, 75, 1);
  ASSERT_TRUE(first.ScanSource() && second.ScanSource());
  ASSERT_TRUE(first.PrepareFilters() && second.PrepareFilters());
  std::vector<uint8_t> first_bytes, second_bytes;
  ASSERT_TRUE(ReadTrack(first, first_bytes));
  ASSERT_TRUE(ReadTrack(second, second_bytes));
  EXPECT_EQ(first_bytes.size() + second_bytes.size(), 10u * kCdBytesPerSecond);
  folder.Write("out.raw", std::string(second_bytes.begin(), second_bytes.end()));
  const std::string verdict =
      MustRun("python3 " + Quote(folder.Host("fade.py")) + " " + Quote(folder.Host("a.wav")) + " " +
              Quote(folder.Host("b.wav")) + " " + Quote(folder.Host("out.raw")) + " " +
              std::to_string(2 * kCdBytesPerSecond));
  // The script prints the number of wrong values, then the number compared. The second figure,
  // bytes divided by two for 16-bit values, shows that the whole track was judged.
  EXPECT_EQ(verdict, "0 " + std::to_string(second_bytes.size() / 2) + "\n");
}

// sox reads the header back.
TEST(WavePFile, WritesFilesThatOthersRead) {
  TempFolder folder;
  MemoryAudioItem source(75, 4);
  std::vector<uint8_t> cd(kCdBytesPerSecond);
  uint32_t read = 0;
  ASSERT_TRUE(source.Open());
  ASSERT_TRUE(source.Read(cd.data(), static_cast<uint32_t>(cd.size()), &read));
  source.Close();
  // The input is one second of CD audio, so the sample count in each file must equal its rate:
  // 44100 / 4 = 11025 and 44100 / 2 = 22050. soxi prints rate, channels, bits and samples in that
  // order.
  for (auto [rate, channels, bits] : {std::tuple{11025, 1, 8}, std::tuple{22050, 2, 16}}) {
    const std::string name = "out" + std::to_string(rate) + ".wav";
    CWavePFile file(folder.Path(name), rate, channels, bits);
    uint32_t written = 0;
    ASSERT_EQ(file.Write(cd.data(), static_cast<uint32_t>(cd.size()), &written), kFileOk);
    ASSERT_EQ(file.Close(), kFileOk);
    const std::string path = Quote(folder.Host(name));
    const std::string info = MustRun("for o in r c b s; do soxi -$o " + path + "; done");
    EXPECT_EQ(info, std::to_string(rate) + "\n" + std::to_string(channels) + "\n" +
                        std::to_string(bits) + "\n" + std::to_string(rate) + "\n");
  }
}

}  // namespace
}  // namespace vorx::test
