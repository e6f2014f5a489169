// The encoder object of the plug-in, and its exports. One module serves Video CDs and Super Video
// CDs alike: the target of the parameters chooses the video standard.
#include <memory>
#include <string>

#include "contracts/video/mpeg_encoder.h"
#include "modules/mpegenc/av_handles.h"
#include "modules/mpegenc/program_stream.h"
#include "modules/mpegenc/source.h"
#include "platform/file_system.h"
#include "vorx/types.h"

namespace vorx::mpegenc {
namespace {

using video::EncoderResult;
using video::EncodingParameters;

// Above every version that the engine refuses.
constexpr uint16_t kEncoderVersion = 0x0200;

std::u16string WorkFile(const EncodingParameters& parameters) {
  const char16_t* path = parameters.work_file[0];
  return std::u16string(path, std::char_traits<char16_t>::length(path));
}

class Encoder final : public video::IMpegEncoder {
 public:
  void SetCallback(video::IEncoderCallback* callback) override { callback_ = callback; }

  EncoderResult OpenSource(const char16_t* path) override {
    CloseSource();
    if (path == nullptr) return EncoderResult::CannotOpenSource;
    source_ = Source::Open(path);
    if (!source_) return EncoderResult::CannotOpenSource;
    path_ = path;
    return EncoderResult::Ok;
  }

  void CloseSource() override {
    source_.reset();
    path_.clear();
  }

  EncoderResult GetMediaInfo(uint32_t size, video::MediaInfo* info) override {
    if (size != sizeof(video::MediaInfo) || info == nullptr) return EncoderResult::WrongRecordSize;
    if (!source_) return EncoderResult::NoSourceOpen;
    *info = source_->Describe();
    return EncoderResult::Ok;
  }

  EncoderResult GetEncodingParameters(uint32_t size, EncodingParameters* parameters) override {
    if (size != sizeof(EncodingParameters) || parameters == nullptr) {
      return EncoderResult::WrongRecordSize;
    }
    *parameters = EncodingParameters{
        .size = sizeof(EncodingParameters),
        .target = video::EncodingTarget::VideoCd,
        .tv_standard = video::TvStandard::Pal,
        .scaling = video::kScaleToFrame,
        .video_bit_rate = kVideoCdVideoBitRate,
        .audio_bit_rate = kDefaultAudioBitRate,
        .video = static_cast<uint8_t>(source_ && source_->has_video()),
        .audio = static_cast<uint8_t>(source_ && source_->has_audio()),
    };
    return EncoderResult::Ok;
  }

  // The stream is written into the first work file, when there is one, and takes the output's
  // name only when it is complete.
  EncoderResult Encode(const char16_t* output, const EncodingParameters* parameters) override {
    if (output == nullptr || parameters == nullptr) return EncoderResult::BadParameters;
    if (!source_) return EncoderResult::NoSourceOpen;
    // Each encoding reads the file from its start.
    std::unique_ptr<Source> source = Source::Open(path_);
    if (!source) return EncoderResult::CannotOpenSource;
    const std::u16string work = WorkFile(*parameters);
    const std::u16string target = work.empty() ? std::u16string(output) : work;
    const EncoderResult result = EncodeProgramStream(*source, *parameters, target, callback_);
    if (result != EncoderResult::Ok || work.empty()) return result;
    return platform::RenameFile(work, output) == platform::kSuccess
               ? EncoderResult::Ok
               : EncoderResult::CannotWriteOutput;
  }

 private:
  video::IEncoderCallback* callback_ = nullptr;
  std::unique_ptr<Source> source_;
  std::u16string path_;
};

}  // namespace
}  // namespace vorx::mpegenc

extern "C" VORX_CDECL int32_t GetInterfaceVersion() {
  return vorx::video::kEncoderInterfaceVersion;
}

extern "C" VORX_CDECL uint16_t GetEncoderVersion() { return vorx::mpegenc::kEncoderVersion; }

// The caller gives the object back through DestroyEncoderObject().
extern "C" VORX_CDECL vorx::video::IMpegEncoder* CreateEncoderObject() {
  // The libraries' messages would go to the standard error; the codes say what failed.
  av_log_set_level(AV_LOG_QUIET);
  return new vorx::mpegenc::Encoder();
}

extern "C" VORX_CDECL void DestroyEncoderObject(vorx::video::IMpegEncoder* encoder) {
  delete static_cast<vorx::mpegenc::Encoder*>(encoder);
}
