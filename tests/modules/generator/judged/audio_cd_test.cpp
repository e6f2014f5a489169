// Audio CDs from kelgenerator and the transfer engine, judged by readers of cue sheets and by sox.
#include "tests/modules/generator/audio_burn_fixture.h"

namespace vorx::test {
namespace {

TEST(GeneratedAudioCd, Explore) {
  TempFolder folder;
  MakeWave(folder, "a.wav", 5, "sine 440");
  MakeWave(folder, "b.wav", 3, "square 300");
  MakeWave(folder, "c.wav", 6, "sine 1000");
  HandBuiltCompilation compilation;
  compilation.catalog_number = "0123456789012";
  compilation.cd_text.SetAlbumTexts(u"Album \u00C9t\u00E9", u"Band");
  auto& a = compilation.Add(WaveItem(folder, "a.wav", 150));
  a.SetISRC("USXYZ2600001");
  a.AddIndexMark(CRational::FromFrames(150));
  a.SetCdTextTitle(u"First");
  compilation.Add(WaveItem(folder, "b.wav", 0)).SetCdTextTitle(u"Second");
  compilation.Add(WaveItem(folder, "c.wav", 375)).SetCdTextTitle(u"Third");
  for (int i = 0; i < 3; ++i) compilation.cd_text.AddTrack(u"", u"");
  AudioBurn burn;
  ASSERT_TRUE(burn.Burn(compilation)) << burn.LastError();
  std::cout << MustRun("cat " + Quote(burn.rig.drive.HostCueFile())) << std::endl;
  std::cout << MustRun("cd-info --no-device-info --cue-file " + Quote(burn.rig.drive.HostCueFile()))
            << std::endl;
}

}  // namespace
}  // namespace vorx::test
