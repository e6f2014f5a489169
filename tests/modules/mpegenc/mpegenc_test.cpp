// The MPEG encoder plug-in, judged by ffprobe: what it makes of clips that ffmpeg made.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "contracts/module_names.h"
#include "contracts/video/mpeg_encoder.h"
#include "platform/module.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

using namespace video;

// Judges the reports of one encoding and decides when to stop it. IsAborted compares the last
// percentage with abort_at: at 1000 a run up to 100 percent is left alone, at 20 the first report
// of 20 or more ends it.
class Callback final : public IEncoderCallback {
 public:
  void Progress(int32_t percent) override {
    // Equal values may repeat, but a fall fails the test, so an encoding that counts from 0 again
    // needs a Callback of its own.
    EXPECT_GE(percent, last);
    last = percent;
  }
  bool IsAlive() override { return true; }
  bool IsAborted() override { return last >= abort_at; }

  int32_t last = 0;
  int32_t abort_at = 1000;
};

// Loads the plug-in for each test and reaches it through its exported functions. Members are
// initialised before the constructor's body runs, so module_ is loaded when the exports are looked
// up; the destructor's body hands the encoder back to the plug-in's own destroy function while
// module_ still exists.
class MpegEncoderPlugin : public ::testing::Test {
 protected:
  MpegEncoderPlugin() {
    // EXPECT_TRUE, because ASSERT_TRUE returns from the function it stands in and does not compile
    // in a constructor.
    EXPECT_TRUE(module_);
    create_ = module_.Find<CreateEncoderObjectFunction>(kCreateEncoderObjectExport);
    destroy_ = module_.Find<DestroyEncoderObjectFunction>(kDestroyEncoderObjectExport);
    EXPECT_TRUE(create_ && destroy_);
    encoder_ = create_();
  }
  ~MpegEncoderPlugin() override { destroy_(encoder_); }

  // A clip of testsrc and a sine tone, in an AVI file of MPEG-4 video and PCM sound.
  std::u16string MakeClip(std::string_view name, std::string_view size, double seconds) {
    // The tests count on the rate fixed here: 24 frames a second for 2 seconds give 48 frames. The
    // shell gets the file by its Host name, the encoder by the Path that is returned.
    MustRun(
        "ffmpeg -v error -f lavfi -i testsrc=size=" + std::string(size) +
        ":rate=24:duration=" + std::to_string(seconds) +
        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) +
        " -c:v mpeg4 -c:a pcm_s16le -shortest " + Quote(folder_.Host(name)));
    return folder_.Path(name);
  }

  EncodingParameters Defaults() {
    // Every call asks the plug-in again, so what a test changes in one record does not carry over
    // into the next.
    EncodingParameters parameters{};
    EXPECT_EQ(encoder_->GetEncodingParameters(sizeof parameters, &parameters), EncoderResult::Ok);
    return parameters;
  }

  // The video stream's "codec,width,height,rate,frames", then the audio stream's
  // "codec,rate,channels", a line each. The video's side data, which follows, is cut off.
  std::string Probe(std::string_view name) {
    const std::string file = Quote(folder_.Host(name));
    // With -count_frames ffprobe reads the stream through, so the fifth field is the number of
    // frames found, not one that a header claims.
    return MustRun(
               "ffprobe -v error -count_frames -select_streams v -show_entries "
               "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 " +
               file + " | head -n 1 | cut -d , -f 1-5") +
           MustRun(
               "ffprobe -v error -select_streams a -show_entries "
               "stream=codec_name,sample_rate,channels -of csv=p=0 " +
               file);
  }

  TempFolder folder_;
  platform::Module module_ = platform::Module::Load(kMpeg2EncoderModule);
  CreateEncoderObjectFunction* create_ = nullptr;
  DestroyEncoderObjectFunction* destroy_ = nullptr;
  IMpegEncoder* encoder_ = nullptr;
};

TEST_F(MpegEncoderPlugin, AnswersItsVersionsAndDescribesTheSource) {
  EXPECT_EQ(module_.Find<GetInterfaceVersionFunction>(kGetInterfaceVersionExport)(),
            kEncoderInterfaceVersion);
  EXPECT_GT(module_.Find<GetEncoderVersionFunction>(kGetEncoderVersionExport)(), 0x117);

  MediaInfo info{};
  // With no source open, even a record of the right size gets an error.
  EXPECT_EQ(encoder_->GetMediaInfo(sizeof info, &info), EncoderResult::NoSourceOpen);
  ASSERT_EQ(encoder_->OpenSource(MakeClip("clip.avi", "320x240", 2).c_str()), EncoderResult::Ok);
  // The size must match exactly: one byte less is refused, not answered with a shortened record.
  EXPECT_EQ(encoder_->GetMediaInfo(sizeof info - 1, &info), EncoderResult::WrongRecordSize);
  ASSERT_EQ(encoder_->GetMediaInfo(sizeof info, &info), EncoderResult::Ok);
  EXPECT_EQ(info.has_video, 1);
  EXPECT_EQ(info.has_audio, 1);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 240);
  EXPECT_EQ(info.frame_count, 48u);
  EXPECT_DOUBLE_EQ(info.frame_rate, 24);

  const EncodingParameters parameters = Defaults();
  EXPECT_EQ(parameters.size, sizeof parameters);
  EXPECT_EQ(parameters.video, 1);
  EXPECT_EQ(parameters.audio, 1);

  // Both calls come while clip.avi is open. The first file does not exist; the second starts with
  // the letters of an AVI file, but has nothing usable behind them.
  EXPECT_EQ(encoder_->OpenSource(folder_.Path("missing.avi").c_str()),
            EncoderResult::CannotOpenSource);
  EXPECT_EQ(encoder_->OpenSource(folder_.Write("noise.avi", "RIFF not really").c_str()),
            EncoderResult::CannotOpenSource);
}

// MPEG-1 at 352 x 288 with Layer II for a PAL Video CD, MPEG-2 at 480 x 480 for an NTSC Super
// Video CD, each in the program stream of its target; the work file becomes the output.
TEST_F(MpegEncoderPlugin, EncodesTheProgramStreamsOfBothTargets) {
  struct Case {
    EncodingTarget target;
    TvStandard standard;
    // A rate of 0 leaves the plug-in's default in place, so the Video CD case tests the default
    // rates as well.
    int32_t video_bit_rate;
    int32_t audio_bit_rate;
    const char* probed;
  };
  ASSERT_EQ(encoder_->OpenSource(MakeClip("clip.avi", "320x240", 2).c_str()), EncoderResult::Ok);
  // The frame counts follow from the clip's length, not from its 48 frames: 2 * 25 = 50 for PAL,
  // and 2 * 30000 / 1001 = 59.94, which comes out as 60, for NTSC.
  for (const Case& item : {
           Case{EncodingTarget::VideoCd, TvStandard::Pal, 0, 0,
                "mpeg1video,352,288,25/1,50\nmp2,44100,2\n"},
           Case{EncodingTarget::SuperVideoCd, TvStandard::Ntsc, 1875375, 160,
                "mpeg2video,480,480,30000/1001,60\nmp2,44100,2\n"},
       }) {
    SCOPED_TRACE(item.probed);
    EncodingParameters parameters = Defaults();
    parameters.target = item.target;
    parameters.tv_standard = item.standard;
    if (item.video_bit_rate != 0) parameters.video_bit_rate = item.video_bit_rate;
    if (item.audio_bit_rate != 0) parameters.audio_bit_rate = item.audio_bit_rate;
    const std::u16string work = folder_.Write("work.tmp", "");
    // copy adds no terminating null, so the path ends at the zero that the default record has
    // behind it.
    work.copy(parameters.work_file[0], work.size());
    // The callback is new in each round, as its last value of 100 would make the next encoding's
    // first report look like a step back.
    Callback callback;
    encoder_->SetCallback(&callback);
    ASSERT_EQ(encoder_->Encode(folder_.Path("out.mpg").c_str(), &parameters), EncoderResult::Ok);
    EXPECT_EQ(callback.last, 100);
    EXPECT_EQ(Probe("out.mpg"), item.probed);
    EXPECT_EQ(folder_.Read("work.tmp"), "");
    // A missing file reads as empty too, so the exit code of test -e is what shows that the work
    // file is gone.
    EXPECT_EQ(Shell("test -e " + Quote(folder_.Host("work.tmp"))).exit_code, 1);
  }
}

TEST_F(MpegEncoderPlugin, StopsWhenAskedAndRefusesWhatNoTargetHas) {
  ASSERT_EQ(encoder_->OpenSource(MakeClip("clip.avi", "320x240", 4).c_str()), EncoderResult::Ok);
  EncodingParameters parameters = Defaults();
  Callback callback;
  callback.abort_at = 20;
  encoder_->SetCallback(&callback);
  EXPECT_EQ(encoder_->Encode(folder_.Path("out.mpg").c_str(), &parameters), EncoderResult::Aborted);
  // The encoder may report some more after 20, but must not get to the end.
  EXPECT_LT(callback.last, 100);

  // The plus signs turn the lambdas into plain function pointers of one type, without which the
  // list would have no common element type.
  for (auto change : {+[](EncodingParameters& p) { p.audio_bit_rate = 168; },
                      +[](EncodingParameters& p) { p.video_bit_rate = 0; },
                      +[](EncodingParameters& p) { p.tv_standard = TvStandard{3}; },
                      +[](EncodingParameters& p) { p.size = 1044; }}) {
    // Starting from the defaults leaves one wrong field in each record. The callback still asks
    // for a stop, since its last value is 20 or more, so BadParameters must win over Aborted.
    EncodingParameters wrong = Defaults();
    change(wrong);
    EXPECT_EQ(encoder_->Encode(folder_.Path("out.mpg").c_str(), &wrong),
              EncoderResult::BadParameters);
  }
  encoder_->CloseSource();
  // These parameters were good enough to start an encoding above, so the closed source is what is
  // refused here.
  EXPECT_EQ(encoder_->Encode(folder_.Path("out.mpg").c_str(), &parameters),
            EncoderResult::NoSourceOpen);
}

}  // namespace
}  // namespace vorx::test
