// Clips that ffmpeg makes for Video CD tests, and ffprobe's count of their frames.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/shell.h"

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

}  // namespace vorx::test
