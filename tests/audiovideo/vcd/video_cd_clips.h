// Clips that ffmpeg makes for Video CD tests, and ffprobe's count of their frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

// An MPEG file that ffmpeg encodes for `target` ("pal-vcd", "ntsc-svcd"), `seconds` long: its
// test picture, of `size` at `rate` frames a second before it is scaled, and a 440 Hz tone.
inline void EncodeVideoCdClip(const std::string& host_path, std::string_view target, int seconds,
                              std::string_view size = "320x240", std::string_view rate = "25") {
  MustRun("ffmpeg -loglevel error -f lavfi -i testsrc=size=" + std::string(size) +
          ":rate=" + std::string(rate) + " -f lavfi -i sine=frequency=440:sample_rate=44100 -t " +
          std::to_string(seconds) + " -target " + std::string(target) + " " + Quote(host_path));
}

// A clip that no Video CD can hold as it is, which the engine encodes: 3 seconds of MPEG-4 video
// of 640x480 at 30 frames a second, with PCM sound at 48 kHz.
inline void MakeClipToEncode(const std::string& host_path) {
  MustRun(
      "ffmpeg -loglevel error -f lavfi -i testsrc=size=640x480:rate=30 -f lavfi -i "
      "sine=frequency=440:sample_rate=48000 -t 3 -c:v mpeg4 -c:a pcm_s16le " +
      Quote(host_path));
}

inline int CountVideoFrames(const std::string& host_path) {
  return std::stoi(
      MustRun("ffprobe -v error -count_frames -select_streams v -show_entries "
              "stream=nb_read_frames -of csv=p=0 " +
              Quote(host_path)));
}

// A disc of clips: its kind, the files that go on it, the MPEG files that they hold (none for a
// video that the engine encodes) and what vcd-info says of such a disc.
struct VideoCdDiscCase {
  bool super_video_cd;
  std::vector<std::string> files;
  std::vector<std::string> sources;
  const char* detected;
};

// Two clips of 4 and 6 seconds for each kind of disc, and a RIFF/CDXA copy of one, in `folder`;
// and the discs made of them: a Video CD, a Super Video CD and a Video CD from the copy.
inline std::vector<VideoCdDiscCase> MakeClipDiscs(const TempFolder& folder) {
  EncodeVideoCdClip(folder.Host("a.mpg"), "pal-vcd", 4);
  EncodeVideoCdClip(folder.Host("b.mpg"), "pal-vcd", 6);
  EncodeVideoCdClip(folder.Host("c.mpg"), "ntsc-svcd", 4);
  EncodeVideoCdClip(folder.Host("d.mpg"), "ntsc-svcd", 6);
  folder.Write("b.dat", RiffCdxaOf(folder.Read("b.mpg")));
  return {
      {false, {"a.mpg", "b.mpg"}, {"a.mpg", "b.mpg"}, "VCD 2.0 detected"},
      {true, {"c.mpg", "d.mpg"}, {"c.mpg", "d.mpg"}, "SVCD detected"},
      {false, {"a.mpg", "b.dat"}, {"a.mpg", "b.mpg"}, "VCD 2.0 detected"},
  };
}

// vcd-info takes the disc of `cue` for its kind without a warning, and vcdxrip gives its streams
// back into the folder `rip` with as many frames as their sources in `folder`.
inline void ExpectClipsReadBack(const std::string& cue, const VideoCdDiscCase& disc,
                                const TempFolder& folder, const std::string& rip) {
  const std::string info = MustRun("vcd-info --no-banner --cue-file " + Quote(cue) + " 2>&1");
  EXPECT_NE(info.find(disc.detected), std::string::npos) << info;
  EXPECT_EQ(info.find("WARN"), std::string::npos) << info;
  const std::string ripped = MustRun("mkdir -p " + Quote(rip) + " && cd " + Quote(rip) +
                                     " && vcdxrip --cue-file " + Quote(cue) + " 2>&1");
  EXPECT_EQ(ripped.find("WARN"), std::string::npos) << ripped;
  for (size_t i = 0; i < disc.sources.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/avseq%02zu.mpg", i + 1);
    EXPECT_EQ(CountVideoFrames(rip + name), CountVideoFrames(folder.Host(disc.sources[i])))
        << disc.files[i];
  }
}

}  // namespace vorx::test
