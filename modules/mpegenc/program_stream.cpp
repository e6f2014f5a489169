/*
 * Turns the decoded frames of a Source into a program stream through FFmpeg's encoders and muxer.
 * EncodeProgramStream() checks the parameters and runs one Writer, which opens encoders, file and
 * header, then lets Source::Decode() push frames into TakeVideo() and TakeAudio(). Pictures are
 * fitted to the target's size and frame rate, sound is resampled and cut into encoder frames
 * through a FIFO, and both end in Send(). The counters next_picture_ and next_sample_ supply the
 * time stamps. Finish() comes last, since it drains the encoders and writes the trailer.
 */
#include "modules/mpegenc/program_stream.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/unicode.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace vorx::mpegenc {
namespace {

using video::EncoderResult;
using video::EncodingParameters;
using video::EncodingTarget;
using video::TvStandard;

// What each target and television standard fixes.
struct TargetFormat {
  const char* muxer;
  AVCodecID video_codec;
  int width;
  int height;
  AVRational frame_rate;
  int group_of_pictures;  // frames from one I-frame to the next
  int max_rate;           // bit/s; 0 for the video bit rate, which is then constant
  int buffer_bits;        // of the decoder's video buffer
  bool scan_offsets;      // the offsets that players search the stream with, in its user data
  int mux_rate;           // bytes / 50 per second; 0 for the muxer's own
  int64_t preload;        // microseconds
};

constexpr AVRational kPalRate{25, 1};
constexpr AVRational kNtscRate{30000, 1001};
// A CD's 75 sectors of 2352 bytes a second, counted in the muxer's units of 50 bytes.
constexpr int kVideoCdMuxRate = 2352 * 75 / 50;
// The packet of a Mode 2 Form 2 sector's user data.
constexpr int kSectorPacketSize = 2324;
constexpr int64_t kMaxDelay = 700000;  // microseconds
constexpr int kSampleRate = 44100;
constexpr int kMaxVideoBitRate = 9800000;
// Layer II's rates for a stereo stream at 44100 Hz, in kbit/s.
constexpr std::array kLayer2Rates = {32,  48,  56,  64,  80,  96,  112,
                                     128, 160, 192, 224, 256, 320, 384};
// A time stamp further than this from the frames before it is damage, not a gap to fill.
constexpr double kMaxGapSeconds = 10;

// The result refers to static storage, so Writer can keep it. Any standard but Pal gets an NTSC
// table and any target but SuperVideoCd a Video CD one; AreValid() has refused unknown values
// before.
const TargetFormat& FormatOf(const EncodingParameters& parameters) {
  static constexpr TargetFormat kVideoCdPal{
      "vcd", AV_CODEC_ID_MPEG1VIDEO, 352,   288, kPalRate, 15, 0, 40 * 1024 * 8,
      false, kVideoCdMuxRate,        440000};
  static constexpr TargetFormat kVideoCdNtsc{
      "vcd", AV_CODEC_ID_MPEG1VIDEO, 352,   240, kNtscRate, 18, 0, 40 * 1024 * 8,
      false, kVideoCdMuxRate,        440000};
  static constexpr TargetFormat kSuperVideoCdPal{
      "svcd",  AV_CODEC_ID_MPEG2VIDEO, 480,  576, kPalRate, 15,
      2516000, 224 * 1024 * 8,         true, 0,   500000};
  static constexpr TargetFormat kSuperVideoCdNtsc{
      "svcd",  AV_CODEC_ID_MPEG2VIDEO, 480,  480, kNtscRate, 18,
      2516000, 224 * 1024 * 8,         true, 0,   500000};
  const bool pal = parameters.tv_standard == TvStandard::Pal;
  if (parameters.target == EncodingTarget::SuperVideoCd) {
    return pal ? kSuperVideoCdPal : kSuperVideoCdNtsc;
  }
  return pal ? kVideoCdPal : kVideoCdNtsc;
}

// Source, parameters and callback are borrowed and must outlive the object. A Writer serves a
// single Run(), as its counters and have_picture_ are never set back.
class Writer {
 public:
  Writer(Source& source, const EncodingParameters& parameters, video::IEncoderCallback* callback)
      : source_(source),
        parameters_(parameters),
        format_(FormatOf(parameters)),
        callback_(callback) {}

  EncoderResult Run(const std::u16string& path);

 private:
  EncoderResult Open(const std::u16string& path);
  EncoderResult OpenVideo();
  EncoderResult OpenAudio();
  EncoderResult TakeVideo(AVFrame& decoded);
  EncoderResult TakeAudio(AVFrame& decoded);
  EncoderResult SendVideo();
  EncoderResult SendAudio(int samples);
  EncoderResult Send(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame);
  EncoderResult Finish();
  EncoderResult Report();

  Source& source_;
  const EncodingParameters& parameters_;
  const TargetFormat& format_;
  video::IEncoderCallback* callback_;
  Output output_;
  Codec video_;
  // Null when no sound is wanted or the source has none; TakeAudio() and Finish() test it to leave
  // the sound out.
  Codec audio_;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  Scaler scaler_;
  Resampler resampler_;
  AudioFifo fifo_;
  Frame picture_;  // the last one, scaled: what fills a gap
  Frame samples_;
  Packet packet_{av_packet_alloc()};
  bool have_picture_ = false;
  int64_t next_picture_ = 0;  // in frames of the target
  int64_t next_sample_ = 0;   // in samples
  // An estimate from the source's duration; 0 when that is unknown, and then no percentage is
  // reported.
  int64_t expected_pictures_ = 0;
  int reported_percent_ = -1;
};

// Builds the output in the order that libavformat needs: context, streams, file, header. The file
// is opened only after the encoders, so a failure to set these up leaves whatever stood at `path`
// untouched.
EncoderResult Writer::Open(const std::u16string& path) {
  AVFormatContext* output = nullptr;
  const std::string utf8 = ToUtf8(path);
  if (avformat_alloc_output_context2(&output, nullptr, format_.muxer, utf8.c_str()) < 0) {
    return EncoderResult::CannotOpenEncoder;
  }
  output_.reset(output);
  output->packet_size = kSectorPacketSize;
  output->max_delay = kMaxDelay;
  if (const EncoderResult result = OpenVideo(); result != EncoderResult::Ok) return result;
  if (parameters_.audio && source_.has_audio()) {
    if (const EncoderResult result = OpenAudio(); result != EncoderResult::Ok) return result;
  }
  if (avio_open(&output->pb, utf8.c_str(), AVIO_FLAG_WRITE) < 0) {
    return EncoderResult::CannotWriteOutput;
  }
  AVDictionary* options = nullptr;
  // The option is in bit/s and a unit of 50 bytes is 400 bits, so a Video CD gets 3528 * 400 =
  // 1411200. For a Super Video CD it stays unset.
  if (format_.mux_rate != 0) av_dict_set_int(&options, "muxrate", format_.mux_rate * 400, 0);
  av_dict_set_int(&options, "preload", format_.preload, 0);
  const int status = avformat_write_header(output, &options);
  // avformat_write_header() leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  return status < 0 ? EncoderResult::CannotWriteOutput : EncoderResult::Ok;
}

// Encoder settings must be in place before avcodec_open2(); the stream's parameters are copied
// after it, because opening completes them.
EncoderResult Writer::OpenVideo() {
  const AVCodec* codec = avcodec_find_encoder(format_.video_codec);
  if (codec == nullptr) return EncoderResult::CannotOpenEncoder;
  video_.reset(avcodec_alloc_context3(codec));
  if (!video_) return EncoderResult::CannotOpenEncoder;
  AVCodecContext& encoder = *video_;
  encoder.width = format_.width;
  encoder.height = format_.height;
  encoder.pix_fmt = AV_PIX_FMT_YUV420P;
  encoder.framerate = format_.frame_rate;
  // One tick is one frame, so SendVideo() can use plain picture numbers as time stamps.
  encoder.time_base = av_inv_q(format_.frame_rate);
  encoder.gop_size = format_.group_of_pictures;
  encoder.bit_rate = parameters_.video_bit_rate;
  // With max_rate 0, ceiling, floor and average are all the chosen rate, such as 1150000. A Super
  // Video CD at 2040000 gets a ceiling of 2516000 and no floor; a chosen rate above 2516000
  // becomes the ceiling itself, which thus never lies below the average.
  encoder.rc_max_rate = std::max(format_.max_rate, parameters_.video_bit_rate);
  encoder.rc_min_rate = format_.max_rate == 0 ? parameters_.video_bit_rate : 0;
  encoder.rc_buffer_size = format_.buffer_bits;
  encoder.thread_count = 0;
  if (format_.scan_offsets) av_opt_set_int(encoder.priv_data, "scan_offset", 1, 0);
  if (avcodec_open2(&encoder, codec, nullptr) < 0) return EncoderResult::CannotOpenEncoder;
  video_stream_ = avformat_new_stream(output_.get(), nullptr);
  if (video_stream_ == nullptr ||
      avcodec_parameters_from_context(video_stream_->codecpar, &encoder) < 0) {
    return EncoderResult::CannotOpenEncoder;
  }
  video_stream_->time_base = encoder.time_base;
  // The muxer takes the size of the decoder's buffer from here, for the system header.
  size_t properties_size = 0;
  AVCPBProperties* properties = av_cpb_properties_alloc(&properties_size);
  if (properties == nullptr) return EncoderResult::CannotOpenEncoder;
  properties->max_bitrate = encoder.rc_max_rate;
  properties->min_bitrate = encoder.rc_min_rate;
  properties->avg_bitrate = encoder.bit_rate;
  properties->buffer_size = encoder.rc_buffer_size;
  // On success the stream owns `properties`; only after a failure must it be freed here.
  if (av_stream_add_side_data(video_stream_, AV_PKT_DATA_CPB_PROPERTIES,
                              reinterpret_cast<uint8_t*>(properties), properties_size) < 0) {
    av_free(properties);
    return EncoderResult::CannotOpenEncoder;
  }
  picture_.reset(av_frame_alloc());
  if (!picture_) return EncoderResult::CannotOpenEncoder;
  picture_->format = encoder.pix_fmt;
  picture_->width = encoder.width;
  picture_->height = encoder.height;
  if (av_frame_get_buffer(picture_.get(), 0) < 0) return EncoderResult::CannotOpenEncoder;
  expected_pictures_ = std::llround(source_.duration() * av_q2d(format_.frame_rate));
  return EncoderResult::Ok;
}

// Open() calls this only when the source has sound, so audio_decoder() can describe the
// resampler's input.
EncoderResult Writer::OpenAudio() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (codec == nullptr) return EncoderResult::CannotOpenEncoder;
  audio_.reset(avcodec_alloc_context3(codec));
  if (!audio_) return EncoderResult::CannotOpenEncoder;
  AVCodecContext& encoder = *audio_;
  encoder.sample_fmt = AV_SAMPLE_FMT_S16;
  encoder.sample_rate = kSampleRate;
  encoder.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  // The parameter is in kbit/s, the encoder's field in bit/s: 224 becomes 224000.
  encoder.bit_rate = int64_t{parameters_.audio_bit_rate} * 1000;
  encoder.time_base = AVRational{1, kSampleRate};
  if (avcodec_open2(&encoder, codec, nullptr) < 0) return EncoderResult::CannotOpenEncoder;
  audio_stream_ = avformat_new_stream(output_.get(), nullptr);
  if (audio_stream_ == nullptr ||
      avcodec_parameters_from_context(audio_stream_->codecpar, &encoder) < 0) {
    return EncoderResult::CannotOpenEncoder;
  }
  audio_stream_->time_base = encoder.time_base;

  const AVCodecContext& decoder = *source_.audio_decoder();
  AVChannelLayout input_layout{};
  // A decoder may know just the number of channels. The resampler needs a layout to mix from, so
  // the default one for that number is used.
  if (decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&input_layout, decoder.ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&input_layout, &decoder.ch_layout) < 0) {
    return EncoderResult::CannotOpenEncoder;
  }
  SwrContext* resampler = nullptr;
  const int status =
      swr_alloc_set_opts2(&resampler, &encoder.ch_layout, encoder.sample_fmt, kSampleRate,
                          &input_layout, decoder.sample_fmt, decoder.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&input_layout);
  resampler_.reset(resampler);
  if (status < 0 || swr_init(resampler) < 0) return EncoderResult::CannotOpenEncoder;
  // `frame_size` is known only after avcodec_open2(). It is just the starting capacity;
  // TakeAudio() enlarges the FIFO as blocks arrive.
  fifo_.reset(av_audio_fifo_alloc(encoder.sample_fmt, 2, encoder.frame_size));
  samples_.reset(av_frame_alloc());
  if (!fifo_ || !samples_) return EncoderResult::CannotOpenEncoder;
  samples_->format = encoder.sample_fmt;
  samples_->nb_samples = encoder.frame_size;
  av_channel_layout_copy(&samples_->ch_layout, &encoder.ch_layout);
  samples_->sample_rate = kSampleRate;
  return av_frame_get_buffer(samples_.get(), 0) < 0 ? EncoderResult::CannotOpenEncoder
                                                    : EncoderResult::Ok;
}

// Hands one frame to an encoder and writes every packet that is ready, which may be none or
// several. A null frame starts the drain, after which the encoder takes no more frames.
EncoderResult Writer::Send(AVCodecContext& encoder, AVStream& stream, const AVFrame* frame) {
  if (avcodec_send_frame(&encoder, frame) < 0) return EncoderResult::CannotOpenEncoder;
  for (;;) {
    const int status = avcodec_receive_packet(&encoder, packet_.get());
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return EncoderResult::Ok;
    if (status < 0) return EncoderResult::CannotOpenEncoder;
    // avformat_write_header() may have replaced the stream's time base. With the 1/90000 usual for
    // MPEG streams, PAL picture 2 goes from 2 to 7200.
    av_packet_rescale_ts(packet_.get(), encoder.time_base, stream.time_base);
    packet_->stream_index = stream.index;
    // This call takes over the packet's reference and leaves `packet_` blank, so the next round
    // can reuse it without an unref.
    if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0) {
      return EncoderResult::CannotWriteOutput;
    }
  }
}

// Runs after each picture sent. The abort is tested first, so it works even when there is no
// estimate to report against.
EncoderResult Writer::Report() {
  if (callback_ == nullptr) return EncoderResult::Ok;
  if (callback_->IsAborted()) return EncoderResult::Aborted;
  if (expected_pictures_ > 0) {
    // 375 of 1500 expected pictures give 25. The estimate can be too low, hence the limit of 100.
    const int percent =
        static_cast<int>(std::min<int64_t>(100, next_picture_ * 100 / expected_pictures_));
    if (percent != reported_percent_) callback_->Progress(percent);
    reported_percent_ = percent;
  }
  return EncoderResult::Ok;
}

// Sends `picture_` as the target's next frame. Another call without a new picture repeats the last
// one under the following number.
EncoderResult Writer::SendVideo() {
  picture_->pts = next_picture_++;
  if (const EncoderResult result = Send(*video_, *video_stream_, picture_.get());
      result != EncoderResult::Ok) {
    return result;
  }
  return Report();
}

// Frames keep the time of the source: one shown longer than the target's frame is repeated, one
// that falls between two of the target's frames is left out.
EncoderResult Writer::TakeVideo(AVFrame& decoded) {
  const double seconds = source_.VideoSeconds(decoded);
  // A negative time, which also stands for a missing stamp, puts the frame right after the last
  // one. Otherwise 0.2 s at 25 frames a second gives index 5.
  int64_t index = seconds < 0 ? next_picture_ : std::llround(seconds * av_q2d(format_.frame_rate));
  // The place is taken already: frames of a 60 Hz source at 0 and 0.0167 s both get index 0 for
  // PAL, and the second is dropped.
  if (index < next_picture_) return EncoderResult::Ok;
  // For PAL the limit is 250 frames; beyond it the frame directly follows the last one.
  if (index - next_picture_ > kMaxGapSeconds * av_q2d(format_.frame_rate)) index = next_picture_;
  // The previous picture fills the gap: with next_picture_ at 4 and index 6 it is sent as 4 and 5,
  // then the new one as 6. Before the first picture there is nothing to repeat, so numbering
  // starts at its index.
  if (have_picture_) {
    while (next_picture_ < index) {
      if (const EncoderResult result = SendVideo(); result != EncoderResult::Ok) return result;
    }
  }
  next_picture_ = index;
  // The context is kept while sizes and formats stay the same, and otherwise freed and replaced,
  // so a source may change them midway. Ownership is released first because the call may free the
  // old pointer.
  scaler_.reset(sws_getCachedContext(scaler_.release(), decoded.width, decoded.height,
                                     static_cast<AVPixelFormat>(decoded.format), picture_->width,
                                     picture_->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                     nullptr, nullptr));
  // The encoder may still hold the last picture.
  if (!scaler_ || av_frame_make_writable(picture_.get()) < 0) return EncoderResult::CannotDecode;
  sws_scale(scaler_.get(), decoded.data, decoded.linesize, 0, decoded.height, picture_->data,
            picture_->linesize);
  have_picture_ = true;
  return SendVideo();
}

// `samples` is at most one encoder frame. With frames of 1152 samples and 500 left at the end, 500
// are read and 652 are silence.
EncoderResult Writer::SendAudio(int samples) {
  if (av_frame_make_writable(samples_.get()) < 0) return EncoderResult::CannotOpenEncoder;
  const int read =
      av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(samples_->data), samples);
  if (read < 0) return EncoderResult::CannotOpenEncoder;
  // The last frame is filled with silence.
  av_samples_set_silence(samples_->data, read, samples_->nb_samples - read, 2, AV_SAMPLE_FMT_S16);
  samples_->pts = next_sample_;
  // The silence counts too, so the stamps run 0, 1152, 2304.
  next_sample_ += samples_->nb_samples;
  return Send(*audio_, *audio_stream_, samples_.get());
}

// Resamples one decoded block into the FIFO and encodes the whole frames that are then available;
// a smaller remainder waits for the next block or for Finish(). Source::Decode() delivers sound
// even when none is wanted, and it is dropped here.
EncoderResult Writer::TakeAudio(AVFrame& decoded) {
  if (!audio_) return EncoderResult::Ok;
  // An upper bound that includes what the resampler kept back; swr_convert() may make fewer.
  const int room = swr_get_out_samples(resampler_.get(), decoded.nb_samples);
  if (room < 0 || av_audio_fifo_realloc(fifo_.get(), av_audio_fifo_size(fifo_.get()) + room) < 0) {
    return EncoderResult::CannotDecode;
  }
  uint8_t* converted[AV_NUM_DATA_POINTERS] = {};
  if (av_samples_alloc(converted, nullptr, 2, room, AV_SAMPLE_FMT_S16, 0) < 0) {
    return EncoderResult::CannotDecode;
  }
  const int made =
      swr_convert(resampler_.get(), converted, room,
                  const_cast<const uint8_t**>(decoded.extended_data), decoded.nb_samples);
  const int written =
      made > 0 ? av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted), made) : 0;
  // Freed before the results are checked, so that the error return below does not leak it.
  av_freep(&converted[0]);
  if (made < 0 || written < made) return EncoderResult::CannotDecode;
  while (av_audio_fifo_size(fifo_.get()) >= audio_->frame_size) {
    if (const EncoderResult result = SendAudio(audio_->frame_size); result != EncoderResult::Ok) {
      return result;
    }
  }
  // Report() runs only with pictures, so a long stretch of sound needs its own test for an abort.
  return callback_ != nullptr && callback_->IsAborted() ? EncoderResult::Aborted
                                                        : EncoderResult::Ok;
}

// Empties each stage in the order that data flows: resampler, FIFO, encoders, muxer. The null
// frames must follow the last samples and pictures, and the trailer the last packets.
EncoderResult Writer::Finish() {
  if (audio_) {
    // What the resampler still holds.
    const int rest = swr_get_out_samples(resampler_.get(), 0);
    if (rest > 0) {
      uint8_t* converted[AV_NUM_DATA_POINTERS] = {};
      if (av_samples_alloc(converted, nullptr, 2, rest, AV_SAMPLE_FMT_S16, 0) < 0) {
        return EncoderResult::CannotDecode;
      }
      const int made = swr_convert(resampler_.get(), converted, rest, nullptr, 0);
      if (made > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted), made);
      av_freep(&converted[0]);
    }
    while (av_audio_fifo_size(fifo_.get()) > 0) {
      const int samples = std::min(av_audio_fifo_size(fifo_.get()), audio_->frame_size);
      if (const EncoderResult result = SendAudio(samples); result != EncoderResult::Ok) {
        return result;
      }
    }
    if (const EncoderResult result = Send(*audio_, *audio_stream_, nullptr);
        result != EncoderResult::Ok) {
      return result;
    }
  }
  if (const EncoderResult result = Send(*video_, *video_stream_, nullptr);
      result != EncoderResult::Ok) {
    return result;
  }
  return av_write_trailer(output_.get()) < 0 ? EncoderResult::CannotWriteOutput : EncoderResult::Ok;
}

EncoderResult Writer::Run(const std::u16string& path) {
  if (!packet_) return EncoderResult::CannotOpenEncoder;
  if (const EncoderResult result = Open(path); result != EncoderResult::Ok) return result;
  const EncoderResult result = source_.Decode([this](AVFrame& frame) { return TakeVideo(frame); },
                                              [this](AVFrame& frame) { return TakeAudio(frame); });
  if (result != EncoderResult::Ok) return result;
  // A video stream that gave no picture at all counts as a failure, not as an empty stream.
  if (!have_picture_) return EncoderResult::CannotDecode;
  if (const EncoderResult finished = Finish(); finished != EncoderResult::Ok) return finished;
  output_.reset();  // closes the file
  return EncoderResult::Ok;
}

}  // namespace

// The size is compared first, so a record of another layout is refused before its other fields are
// read. The audio rate must match the table exactly: 224 passes, 200 does not.
bool AreValid(const EncodingParameters& parameters) {
  return parameters.size == sizeof(EncodingParameters) &&
         (parameters.target == EncodingTarget::VideoCd ||
          parameters.target == EncodingTarget::SuperVideoCd) &&
         (parameters.tv_standard == TvStandard::Pal ||
          parameters.tv_standard == TvStandard::Ntsc) &&
         parameters.video_bit_rate > 0 && parameters.video_bit_rate <= kMaxVideoBitRate &&
         std::find(kLayer2Rates.begin(), kLayer2Rates.end(), parameters.audio_bit_rate) !=
             kLayer2Rates.end();
}

// FormatOf() relies on the check made here before Writer is built. Sound alone is not encoded:
// unless source and parameters both have video, the answer is NoVideo and no file is opened.
EncoderResult EncodeProgramStream(Source& source, const EncodingParameters& parameters,
                                  const std::u16string& path, video::IEncoderCallback* callback) {
  if (!AreValid(parameters)) return EncoderResult::BadParameters;
  if (!source.has_video() || !parameters.video) return EncoderResult::NoVideo;
  return Writer(source, parameters, callback).Run(path);
}

}  // namespace vorx::mpegenc
