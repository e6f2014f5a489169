// What a Video CD and a Super Video CD ask of their MPEG streams.
#pragma once

#include <cstdint>

#include "audiovideo/vcd/mpeg_stream_info.h"
#include "audiovideo/vcd/video_cd_item.h"

namespace vorx {

// Bits of what a stream does not meet.
enum StreamProblem : uint32_t {
  kStreamError = 0x001,     // the scan found a fault; the MPEG version is not compared
  kWrongFrameSize = 0x002,  // size and rate together
  kMpeg2OnVideoCd = 0x004,
  kMpeg1OnSuperVideoCd = 0x008,
  kWrongAudio = 0x010,      // not MPEG Layer II at 44.1 kHz (a Video CD: nor single channel)
  kAudioNotListed = 0x020,  // by a system header
  kVideoNotListed = 0x040,
  kBitRateTooHigh = 0x080,
  kSystemHeaderFlag = 0x100,  // the flag bit of a system header's rate bound
};

// The problems of a stream on a disc of that kind; 0 for none. A Video CD stream without audio
// has kWrongAudio.
uint32_t CheckStreamInfo(const MpegStreamInfo& info, bool super_video_cd);

struct FrameSize {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const FrameSize&) const = default;
};
FrameSize GetFrameSize(bool super_video_cd, VideoStandard standard);

}  // namespace vorx
