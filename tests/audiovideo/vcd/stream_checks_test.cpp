// What each kind of disc asks of a stream.
#include <gtest/gtest.h>

#include "audiovideo/vcd/stream_checks.h"

namespace vorx {
namespace {

// A stream without any problem on a PAL Video CD. The tests change single fields of it, so their
// expected bits hold only while this stream raises none itself.
MpegStreamInfo PalVideoCd() {
  MpegStreamInfo info{.width = 352,
                      .height = 288,
                      .frame_rate = 25.0f,
                      .bit_rate = 2875 * 400,
                      .sample_rate = 44100,
                      .channel_mode = 0,
                      .layer = 2,
                      .audio_listed = true,
                      .video_listed = true};
  return info;
}

// Each case starts from a fresh stream and must yield exactly the given bits, so a change that
// raises a second problem fails too. 2875 x 400 = 1150000 bit/s passes while 2880 x 400 = 1152000
// does not, and the frame rate decides which height is right: 240 lines pass at 23.976, 288 fail
// at 29.97.
TEST(CheckStreamInfo, FindsEachProblemOfAVideoCdStream) {
  const struct {
    const char* name;
    void (*change)(MpegStreamInfo&);
    uint32_t problems;
  } cases[] = {
      {"as it should be", [](MpegStreamInfo&) {}, 0},
      {"2880 units of bit rate", [](MpegStreamInfo& i) { i.bit_rate = 2880 * 400; },
       kBitRateTooHigh},
      {"NTSC at film rate", [](MpegStreamInfo& i) { i.height = 240, i.frame_rate = 23.976f; }, 0},
      {"PAL size at NTSC rate", [](MpegStreamInfo& i) { i.frame_rate = 29.97f; }, kWrongFrameSize},
      {"single channel", [](MpegStreamInfo& i) { i.channel_mode = 3; }, kWrongAudio},
      {"no audio", [](MpegStreamInfo& i) { i.sample_rate = 0, i.layer = 0; }, kWrongAudio},
      {"Layer III", [](MpegStreamInfo& i) { i.layer = 1; }, kWrongAudio},
      {"streams not listed",
       [](MpegStreamInfo& i) { i.audio_listed = false, i.video_listed = false; },
       kAudioNotListed | kVideoNotListed},
      {"system header flag", [](MpegStreamInfo& i) { i.system_header_flag = true; },
       kSystemHeaderFlag},
      {"MPEG-2", [](MpegStreamInfo& i) { i.mpeg2 = true; }, kMpeg2OnVideoCd},
      {"error, MPEG-2 not compared", [](MpegStreamInfo& i) { i.error = true, i.mpeg2 = true; },
       kStreamError},
  };
  for (const auto& c : cases) {
    MpegStreamInfo info = PalVideoCd();
    c.change(info);
    EXPECT_EQ(CheckStreamInfo(info, false), c.problems) << c.name;
  }
}

// The changes add up from one check to the next.
TEST(CheckStreamInfo, ASuperVideoCdTakesMpeg2AtItsOwnSizes) {
  MpegStreamInfo info = PalVideoCd();
  info.mpeg2 = true;
  info.width = 480;
  info.height = 576;
  info.bit_rate = 2500000;
  EXPECT_EQ(CheckStreamInfo(info, true), 0u);
  // At 25 frames a second 576 lines are due, so 480 are wrong until the rate becomes 29.97 below;
  // then the frame size bit goes, and only those for MPEG-1 and the sample rate remain.
  info.height = 480;
  EXPECT_EQ(CheckStreamInfo(info, true), kWrongFrameSize);
  info.frame_rate = 29.97f;
  info.mpeg2 = false;
  info.sample_rate = 48000;
  EXPECT_EQ(CheckStreamInfo(info, true), kMpeg1OnSuperVideoCd | kWrongAudio);
  EXPECT_EQ(GetFrameSize(true, VideoStandard::Ntsc), (FrameSize{480, 480}));
  EXPECT_EQ(GetFrameSize(true, VideoStandard::Pal), (FrameSize{480, 576}));
  EXPECT_EQ(GetFrameSize(false, VideoStandard::Ntsc), (FrameSize{352, 240}));
  EXPECT_EQ(GetFrameSize(false, VideoStandard::Pal), (FrameSize{352, 288}));
}

}  // namespace
}  // namespace vorx
