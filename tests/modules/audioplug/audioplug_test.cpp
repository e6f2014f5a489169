// The decoders and the WAV target of kelaudioplug, judged by sox, lame and mpg123.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "contracts/audio/audio_plugins.h"
#include "core/audio/audio_pfile.h"
#include "core/audio/audio_plugin_manager.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "vorx/audio.h"

namespace vorx::test {
namespace {

using namespace audio;

constexpr int kFrameBytes = 4;

class AudioPlugins : public ::testing::Test {
 protected:
  ~AudioPlugins() override {
    manager_.Reset();
    UnloadAudioPluginManager();
  }

  // Opens a decoder for the file, or fails the test and answers empty.
  ComPtr<IUnknownBase> Open(std::string_view name) {
    ComPtr<IUnknownBase> decoder;
    ComPtr<IErrorObject> error;
    auto wide = QueryPtr<IAudioPluginManagerWide>(manager_.get(), kIidManagerWide);
    EXPECT_TRUE(wide);
    if (!wide) return {};
    const std::u16string path = folder_.Path(name);
    wide->OpenDecoderWide(path.c_str(), &kCdAudioFormat, decoder.Out(), kAnyPlugin, kOpenToDecode,
                          0, error.Out());
    return decoder;
  }

  // All of a decoder's output, read in pieces of `piece` bytes.
  static std::string DecodeAll(IUnknownBase* decoder, int32_t piece = 40960) {
    auto decode = QueryPtr<IDecoder>(decoder, kIidDecoder);
    std::string pcm;
    std::vector<char> buffer(static_cast<size_t>(piece));
    int32_t delivered = 0, unused = 0;
    while (decode->Decode(buffer.data(), piece, &delivered, &unused, 0) && delivered > 0) {
      pcm.append(buffer.data(), static_cast<size_t>(delivered));
    }
    return pcm;
  }

  // A WAV file of CD audio that sox makes: `sox_options` come before the file, `effects` after it.
  void MakeCdWave(std::string_view name, const std::string& effects,
                  const std::string& sox_options = "") {
    MustRun("sox " + sox_options + " -n -r 44100 -c 2 -b 16 " + Quote(folder_.Host(name)) + " " +
            effects);
  }
  // The MP3 that lame makes of a WAV file.
  void MakeMp3(std::string_view wave, std::string_view mp3, const std::string& lame_options = "") {
    MustRun("lame --quiet " + lame_options + " " + Quote(folder_.Host(wave)) + " " +
            Quote(folder_.Host(mp3)));
  }

  // The samples of a file as a judge decodes them, raw 16-bit stereo little-endian.
  std::string Judged(const std::string& command) {
    MustRun(command);
    return folder_.Read("judged.raw");
  }
  std::string SoxRaw(std::string_view name) {
    return Judged("sox " + Quote(folder_.Host(name)) + " -t raw -e signed -b 16 -L -c 2 " +
                  Quote(folder_.Host("judged.raw")));
  }

  TempFolder folder_;
  ComPtr<IAudioPluginManager> manager_ = LoadAudioPluginManager();
};

// What sox makes, read back bit-exact in pieces that split frames.
TEST_F(AudioPlugins, DecodesWavAndAiffAsSoxReadsThem) {
  struct Case {
    const char* name;
    const char* options;
  };
  for (const Case& file :
       {Case{"stereo.wav", "-r 44100 -c 2 -b 16"}, Case{"mono.wav", "-r 44100 -c 1 -b 16"},
        Case{"stereo.aiff", "-r 44100 -c 2 -b 16"}}) {
    SCOPED_TRACE(file.name);
    MustRun("sox -n " + std::string(file.options) + " " + Quote(folder_.Host(file.name)) +
            " synth 1.3 sine 440 sine 660 gain -3");
    ComPtr<IUnknownBase> decoder = Open(file.name);
    ASSERT_TRUE(decoder);
    const std::string expected = SoxRaw(file.name);
    EXPECT_EQ(QueryPtr<IDecoder>(decoder.get(), kIidDecoder)->GetLength(),
              static_cast<int64_t>(expected.size()));
    const std::string pcm = DecodeAll(decoder.get(), 4098);
    ASSERT_EQ(pcm.size(), expected.size());
    EXPECT_TRUE(pcm == expected);
  }
}

TEST_F(AudioPlugins, ConvertsOtherRatesLikeSoxWithinARoundingStep) {
  MustRun("sox -n -r 48000 -c 2 -b 16 " + Quote(folder_.Host("48k.wav")) +
          " synth 2 sine 440 sine 1000 gain -6");
  ComPtr<IUnknownBase> decoder = Open("48k.wav");
  ASSERT_TRUE(decoder);
  const std::string pcm = DecodeAll(decoder.get());
  EXPECT_EQ(pcm.size(), 88200u * kFrameBytes);
  const std::string expected =
      Judged("sox " + Quote(folder_.Host("48k.wav")) + " -t raw -e signed -b 16 -L -c 2 " +
             Quote(folder_.Host("judged.raw")) + " rate -h 44100");
  ASSERT_GE(expected.size(), pcm.size() - 4 * kFrameBytes);
  int worst = 0;
  for (size_t i = 0; i + 1 < std::min(pcm.size(), expected.size()); i += 2) {
    int16_t a = 0, b = 0;
    std::memcpy(&a, &pcm[i], 2);
    std::memcpy(&b, &expected[i], 2);
    worst = std::max(worst, std::abs(a - b));
  }
  EXPECT_LE(worst, 4);
}

// The samples of two decodings: how far apart they are at worst, and in how many samples.
struct SampleDistance {
  int worst = 0;
  size_t differing = 0;
};
SampleDistance DistanceOf(const std::string& a, const std::string& b) {
  SampleDistance distance;
  for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
    int16_t x = 0, y = 0;
    std::memcpy(&x, &a[i], 2);
    std::memcpy(&y, &b[i], 2);
    distance.worst = std::max(distance.worst, std::abs(x - y));
    distance.differing += x != y ? 1 : 0;
  }
  return distance;
}

// 64-bit FNV-1a.
uint64_t DigestOf(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 0x100000001b3;
  return hash;
}

// mpg123 as Debian builds it lets the compiler regroup the sums of its synthesis, so that now and
// then a sample of it is one step off; the plug-in's own build computes them as written.
TEST_F(AudioPlugins, DecodesMp3AsMpg123DoesAndReadsItsTags) {
  MakeCdWave("source.wav", "synth 3 sine 440 sine 550 gain -6");
  MakeMp3("source.wav", "song.mp3", "--tt 'Névé' --ta 'Performer'");
  ComPtr<IUnknownBase> decoder = Open("song.mp3");
  ASSERT_TRUE(decoder);
  // The synthesis the plug-in uses.
  const std::string expected =
      Judged("mpg123 -q --cpu generic -s " + Quote(folder_.Host("song.mp3")) + " > " +
             Quote(folder_.Host("judged.raw")));
  const std::string pcm = DecodeAll(decoder.get());
  ASSERT_EQ(pcm.size(), expected.size());
  const SampleDistance distance = DistanceOf(pcm, expected);
  EXPECT_LE(distance.worst, 1);
  EXPECT_LE(distance.differing, pcm.size() / 2 / 500);
  auto texts = QueryPtr<IWideTexts>(decoder.get(), kIidWideTexts);
  ASSERT_TRUE(texts);
  EXPECT_EQ(std::u16string(texts->GetTitle()), u"Névé");
  EXPECT_EQ(std::u16string(texts->GetArtist()), u"Performer");
  auto info = QueryPtr<IInfo>(decoder.get(), kIidInfo);
  EXPECT_NE(info->GetFlags() & kInfoHasTags, 0u);
}

// The same file gives the same samples on Linux and under Windows, so that a disc does not depend
// on where it was made. The digest is of Linux's decoding of what this machine's sox and lame
// make; when they change, the digest is made anew on Linux.
TEST_F(AudioPlugins, DecodesMp3ToTheSameSamplesOnEveryTarget) {
  MakeCdWave("noise.wav", "synth 2 pinknoise synth 2 sine mix 300-3000 gain -4", "-R");
  MakeMp3("noise.wav", "noise.mp3");
  ComPtr<IUnknownBase> decoder = Open("noise.mp3");
  ASSERT_TRUE(decoder);
  const std::string pcm = DecodeAll(decoder.get());
  EXPECT_EQ(pcm.size(), 88200u * kFrameBytes);
  EXPECT_EQ(DigestOf(pcm), 0xcf7ea34515e747efu) << std::hex << DigestOf(pcm);
}

// A file of many pieces, which the decoder's threads decode ahead each from a position of its
// own, at a low bit rate, where a frame's data reaches furthest back: the digest is that of one
// decoder reading the file from start to end, and a seek to a piece's edge or into a later piece
// gives the rest of what it read.
TEST_F(AudioPlugins, DecodesALongMp3AheadToTheSamplesOfOneDecoder) {
  MakeCdWave("long.wav", "synth 25 pinknoise synth 25 sine mix 200-5000 gain -4", "-R");
  MakeMp3("long.wav", "long.mp3", "--resample 44.1 -b 48");
  ComPtr<IUnknownBase> decoder = Open("long.mp3");
  ASSERT_TRUE(decoder);
  const std::string whole = DecodeAll(decoder.get(), 6000);
  // Of this file the decoder gives 959 whole MPEG frames.
  ASSERT_EQ(whole.size(), 1104768u * kFrameBytes);
  EXPECT_EQ(DigestOf(whole), 0xbf7879a51fc5beaau) << std::hex << DigestOf(whole);
  for (int64_t frame : {int64_t{294911}, int64_t{294912}, int64_t{700001}, int64_t{1104767}}) {
    ASSERT_EQ(QueryPtr<ISeek>(decoder.get(), kIidSeek)->SeekFrame(frame), 1);
    const std::string rest = DecodeAll(decoder.get(), 40000);
    EXPECT_TRUE(rest == whole.substr(static_cast<size_t>(frame * kFrameBytes))) << frame;
  }
}

TEST_F(AudioPlugins, SeeksToTheSampleFrame) {
  MakeCdWave("seek.wav", "synth 2 whitenoise gain -6");
  MakeMp3("seek.wav", "seek.mp3");
  // At a low bit rate a frame's data reaches far back into the frames before it.
  MakeMp3("seek.wav", "seek-low.mp3", "--resample 44.1 -b 48");
  for (const char* name : {"seek.wav", "seek.mp3", "seek-low.mp3"}) {
    SCOPED_TRACE(name);
    ComPtr<IUnknownBase> decoder = Open(name);
    ASSERT_TRUE(decoder);
    const std::string whole = DecodeAll(decoder.get());
    for (int64_t frame : {int64_t{0}, int64_t{1}, int64_t{44100}, int64_t{70001}}) {
      ASSERT_EQ(QueryPtr<ISeek>(decoder.get(), kIidSeek)->SeekFrame(frame), 1);
      const std::string rest = DecodeAll(decoder.get(), 8192);
      EXPECT_TRUE(rest == whole.substr(static_cast<size_t>(frame * kFrameBytes))) << frame;
    }
  }
}

TEST_F(AudioPlugins, RefusesMissingEmptyAndUndecodableFiles) {
  folder_.Write("text.mp3", std::string(20000, 'x'));
  folder_.Write("broken.wav", "RIFF\x10\0\0\0WAVEfmt ");
  MakeCdWave("empty.wav", "trim 0 0");
  for (const char* name : {"missing.wav", "text.mp3", "broken.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Open(name));
  }
  ComPtr<IUnknownBase> empty = Open("empty.wav");
  if (empty) {
    EXPECT_EQ(QueryPtr<IDescription>(empty.get(), kIidDescription)->HasAudio(), 0);
  }
}

TEST_F(AudioPlugins, ReportsTheCuePointsOfAWavFile) {
  // A cue chunk with points at frames 44100 and 22050, after one second and a half of silence.
  MakeCdWave("plain.wav", "trim 0 1.5");
  std::string wav = folder_.Read("plain.wav");
  auto put32 = [](std::string& to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to += static_cast<char>(value >> (8 * i));
  };
  std::string cue = "cue ";
  put32(cue, 4 + 2 * 24);
  put32(cue, 2);
  for (uint32_t point : {1u, 2u}) {
    const uint32_t frame = point == 1 ? 44100 : 22050;
    put32(cue, point);
    put32(cue, frame);
    cue += "data";
    put32(cue, 0);
    put32(cue, 0);
    put32(cue, frame);
  }
  wav += cue;
  const uint32_t riff_size = static_cast<uint32_t>(wav.size() - 8);
  std::memcpy(&wav[4], &riff_size, 4);
  folder_.Write("cues.wav", wav);
  ComPtr<IUnknownBase> decoder = Open("cues.wav");
  ASSERT_TRUE(decoder);
  auto marks = QueryPtr<IIndexMarks>(decoder.get(), kIidIndexMarks);
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->GetCount(), 2);
  EXPECT_EQ(marks->GetPosition(0), 44100);
  EXPECT_EQ(marks->GetPosition(1), 22050);
  EXPECT_EQ(marks->GetPosition(2), kNoIndexMark);
}

TEST_F(AudioPlugins, OffersNoDecoderExtension) {
  MakeCdWave("a.wav", "synth 0.1 sine 440");
  ComPtr<IUnknownBase> decoder = Open("a.wav");
  ASSERT_TRUE(decoder);
  EXPECT_FALSE(QueryPtr<IDecoderExtension>(decoder.get(), kIidDecoderExtension));
  EXPECT_TRUE(QueryPtr<IExtras>(decoder.get(), kIidExtras));
}

TEST_F(AudioPlugins, DescribesEachPluginAndNothingPastTheLast) {
  struct Case {
    int32_t index;
    VORX_BOOL answer;
    const char* name;
    const char* extensions;
    int32_t is_target;
  };
  for (const Case& plugin :
       {Case{0, 1, "WAV", "wav", 0}, Case{1, 1, "AIFF", "aif,aiff", 0}, Case{2, 1, "MP3", "mp3", 0},
        Case{3, 1, "WAV", "wav", 1}, Case{4, 0, "", "", 0}, Case{-1, 0, "", "", 0}}) {
    SCOPED_TRACE(plugin.index);
    VorxAudioFormatInfo info;
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(VorxAudioGetFormatInfo(plugin.index, &info), plugin.answer);
    EXPECT_STREQ(info.name, plugin.name);
    EXPECT_STREQ(info.extensions, plugin.extensions);
    EXPECT_EQ(info.is_target, plugin.is_target);
    EXPECT_EQ(info.has_settings, 0);
  }
  EXPECT_EQ(VorxAudioGetFormatInfo(0, nullptr), 0);
}

TEST_F(AudioPlugins, ATargetItemWritesTheWavFileThatSoxReads) {
  EXPECT_EQ(VorxAudioCreateTargetItem(0), nullptr);  // a decoder
  EXPECT_EQ(VorxAudioCreateTargetItem(-1), nullptr);
  VorxAudioItem* item = VorxAudioCreateTargetItem(3);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(VorxAudioGUIConfigureItem(&item, 1), 1);
  EXPECT_EQ(VorxAudioGUIConfigureItem(&item, -1), 0);
  EXPECT_EQ(VorxAudioGUIConfigureItem(nullptr, 3), 0);  // no plug-in configures all
  std::string pcm;
  for (int i = 0; i < 44100 * 2; ++i) pcm += static_cast<char>(i * 7 % 251);
  const std::u16string path = folder_.Path("out.wav");
  {
    CAudioPFile file(reinterpret_cast<IUnknownBase*>(item),
                     reinterpret_cast<intptr_t>(path.c_str()));
    EXPECT_EQ(file.GetError(), kFileOk);
    uint32_t written = 0;
    EXPECT_EQ(file.Write(pcm.data(), static_cast<uint32_t>(pcm.size()), &written), kFileOk);
    EXPECT_EQ(written, pcm.size());
    EXPECT_EQ(file.Close(), kFileOk);
  }
  const std::string out = Quote(folder_.Host("out.wav"));
  EXPECT_EQ(MustRun("soxi -r " + out + "; soxi -c " + out + "; soxi -b " + out), "44100\n2\n16\n");
  EXPECT_TRUE(SoxRaw("out.wav") == pcm);
  {
    CAudioPFile unnamed(reinterpret_cast<IUnknownBase*>(item), 0);
    EXPECT_NE(unnamed.GetError(), kFileOk);
    EXPECT_NE(unnamed.Write(pcm.data(), 4, nullptr), kFileOk);
  }
  EXPECT_EQ(VorxAudioCloseItem(item), 1);
  EXPECT_EQ(VorxAudioCloseItem(nullptr), 0);
}

}  // namespace
}  // namespace vorx::test
