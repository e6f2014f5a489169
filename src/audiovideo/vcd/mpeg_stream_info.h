// What a scan learns of an MPEG file that becomes a Video CD track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vorx {

// Times of a track are in CD frames (1/75 s) from its first I-frame.
struct IFramePosition {
  uint32_t sector = 0;
  uint32_t time = 0;
};

struct IFrameBlocks {
  std::vector<IFramePosition> entries;
  uint32_t tail_time = 0;  // the playing time after the last entry

  // Last entry time - first entry time + tail time; 0 with fewer than two entries.
  uint32_t PlayingTime() const;
  void Clear() { *this = {}; }
};

// The streams that a file's packets carry.
enum class MpegStream : uint32_t {
  Video = 0,           // 0xE0
  Audio,               // 0xC0
  SecondAudio,         // 0xC1
  ThirdAudio,          // 0xC2
  PrivateAudio,        // sub-stream 0xC0 of private stream 1
  SecondPrivateAudio,  // sub-stream 0xC1
  ThirdPrivateAudio,   // sub-stream 0xC2
  Count,
};

struct StreamsSeen {
  bool seen[static_cast<size_t>(MpegStream::Count)] = {};

  bool Has(MpegStream stream) const { return seen[static_cast<size_t>(stream)]; }
  void Set(MpegStream stream) { seen[static_cast<size_t>(stream)] = true; }
  void Add(const StreamsSeen& other) {
    for (size_t i = 0; i < std::size(seen); ++i) seen[i] = seen[i] || other.seen[i];
  }
};

inline constexpr uint32_t kUnknownChannelMode = 4;

struct MpegStreamInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  float frame_rate = 0;   // as the table of the sequence header rounds it
  uint32_t bit_rate = 0;  // bit/s
  uint32_t aspect_ratio_code = 0;
  bool system_header_flag = false;
  uint32_t sample_rate = 0;  // Hz
  uint32_t channel_mode = kUnknownChannelMode;
  uint32_t layer = 0;  // as coded in the audio frame header
  bool bit28_clear = false;
  bool audio_listed = false;  // a system header names stream 0xC0
  bool video_listed = false;  // and 0xE0
  StreamsSeen streams;
  uint32_t sector_count = 0;
  bool mpeg2 = false;
  bool error = false;
  IFrameBlocks iframes;
};

}  // namespace vorx
