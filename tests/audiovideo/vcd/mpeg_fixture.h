// Small MPEG-1 program streams laid out as Video CD tracks, built byte by byte so that each test
// shows the layout that it is about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorx::test {

struct MpegFixture {
  // Bytes from one pack to the next: 2324 as on a Video CD, 2048 for a file of short packs.
  uint32_t pack_step = 2324;
  // A system header that lists both streams in the first sector, as players of MPEG-1 dislike;
  // otherwise the first video and the first audio sector each list their own.
  bool one_system_header = false;
  uint8_t frame_rate_code = 3;  // 25 frames per second
  std::vector<uint8_t> bytes;

  // A video sector with a group of pictures (and a sequence header) and `pictures` pictures,
  // whose packet has the time stamp `pts`; -1 for none.
  void AddVideo(int64_t pts, uint32_t pictures = 12, bool group = true);
  void AddAudio(int64_t pts);
  void AddEndCode();
  void AddZeroSectors(uint32_t count);
  // Video and audio sectors in turn, each group of 12 pictures half a second after the last.
  static MpegFixture Clip(uint32_t video_sectors, uint32_t pack_step = 2324);

  std::string AsRiffCdxa() const;
  std::string Text() const { return {bytes.begin(), bytes.end()}; }

  // What was written so far.
  uint32_t sectors = 0;
  bool video_listed = false;
  bool audio_listed = false;

  void BeginSector(uint8_t stream);
  void AddPacket(uint8_t stream, int64_t pts, const std::vector<uint8_t>& payload);
};

// A RIFF/CDXA copy of a Video CD track: 2352-byte raw sectors around each 2324 bytes of `mpeg`.
std::string RiffCdxaOf(std::string_view mpeg);

}  // namespace vorx::test
