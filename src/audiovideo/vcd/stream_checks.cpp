/*
 * Compares what a scan recorded about an MPEG stream with the picture sizes, frame rates and audio
 * format of a Video CD or a Super Video CD, and answers with a mask of problem bits.
 * CheckStreamInfo() looks at the MPEG version and then adds the bits from the check for the disc's
 * kind. GetFrameSize() returns the same size constants that the checks compare with, so a change
 * to one of them moves both. Nothing is kept between calls.
 */
#include "audiovideo/vcd/stream_checks.h"

namespace vorx {
namespace {

constexpr uint32_t kVideoCdWidth = 352;
constexpr uint32_t kVideoCdNtscHeight = 240;
constexpr uint32_t kVideoCdPalHeight = 288;
constexpr uint32_t kSuperVideoCdWidth = 480;
constexpr uint32_t kSuperVideoCdNtscHeight = 480;
constexpr uint32_t kSuperVideoCdPalHeight = 576;
// The rates as the scan stores them, compared exactly.
constexpr float kNtscRate = 29.97f;
constexpr float kFilmRate = 23.976f;
constexpr float kPalRate = 25.0f;
constexpr uint32_t kLayer2 = 2;
constexpr uint32_t kAudioRate = 44100;
constexpr uint32_t kSingleChannel = 3;
constexpr uint32_t kHighestVideoCdBitRate = 1151929;  // bit/s

bool IsLayer2At44100(const MpegStreamInfo& info) {
  return info.layer == kLayer2 && info.sample_rate == kAudioRate;
}

uint32_t CheckSuperVideoCd(const MpegStreamInfo& info) {
  uint32_t problems = 0;
  const bool ntsc = info.height == kSuperVideoCdNtscHeight && info.frame_rate == kNtscRate;
  const bool pal = info.height == kSuperVideoCdPalHeight && info.frame_rate == kPalRate;
  // A width or sample rate of 0 passes here, so a stream of video or audio alone is accepted;
  // CheckVideoCd() makes no such exception. 480 x 576 at 25 passes, the same size at 29.97 does
  // not.
  if (info.width != 0 && !(info.width == kSuperVideoCdWidth && (ntsc || pal))) {
    problems |= kWrongFrameSize;
  }
  if (info.sample_rate != 0 && !IsLayer2At44100(info)) problems |= kWrongAudio;
  return problems;
}

uint32_t CheckVideoCd(const MpegStreamInfo& info) {
  uint32_t problems = 0;
  const bool ntsc = info.height == kVideoCdNtscHeight &&
                    (info.frame_rate == kNtscRate || info.frame_rate == kFilmRate);
  const bool pal = info.height == kVideoCdPalHeight && info.frame_rate == kPalRate;
  if (!(info.width == kVideoCdWidth && (ntsc || pal))) problems |= kWrongFrameSize;
  if (info.system_header_flag) problems |= kSystemHeaderFlag;
  if (info.bit_rate > kHighestVideoCdBitRate) problems |= kBitRateTooHigh;
  if (!IsLayer2At44100(info) || info.channel_mode == kSingleChannel) problems |= kWrongAudio;
  if (!info.audio_listed) problems |= kAudioNotListed;
  if (!info.video_listed) problems |= kVideoNotListed;
  return problems;
}

}  // namespace

uint32_t CheckStreamInfo(const MpegStreamInfo& info, bool super_video_cd) {
  uint32_t problems = 0;
  if (info.error) {
    problems |= kStreamError;
  } else if (info.mpeg2 != super_video_cd) {
    problems |= info.mpeg2 ? kMpeg2OnVideoCd : kMpeg1OnSuperVideoCd;
  }
  // The disc's own check runs in either case, so bits add up: an MPEG-2 stream of 480 x 576 on a
  // Video CD has at least 0x004 | 0x002.
  return problems | (super_video_cd ? CheckSuperVideoCd(info) : CheckVideoCd(info));
}

FrameSize GetFrameSize(bool super_video_cd, VideoStandard standard) {
  const bool ntsc = standard == VideoStandard::Ntsc;
  if (super_video_cd) {
    return {kSuperVideoCdWidth, ntsc ? kSuperVideoCdNtscHeight : kSuperVideoCdPalHeight};
  }
  return {kVideoCdWidth, ntsc ? kVideoCdNtscHeight : kVideoCdPalHeight};
}

}  // namespace vorx
