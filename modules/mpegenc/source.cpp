/*
 * Opens a media file with libavformat and pushes its decoded frames to a video and an audio sink.
 * Source::Open() picks the best stream of each kind and opens its decoder; Describe() then answers
 * from what the opened file states. Decode() reads the packets in file order and passes each
 * decoder's output on through Drain(). It ends with the file read and the decoders drained, so a
 * second pass needs a new Source.
 */
#include "modules/mpegenc/source.h"

#include <cmath>

#include "platform/unicode.h"

namespace vorx::mpegenc {

using video::EncoderResult;

std::unique_ptr<Source> Source::Open(const std::u16string& path) {
  std::unique_ptr<Source> source(new Source());
  AVFormatContext* input = nullptr;
  // libavformat takes UTF-8 paths on every system.
  if (avformat_open_input(&input, ToUtf8(path).c_str(), nullptr, nullptr) < 0) {
    return nullptr;
  }
  // A failed avformat_open_input() frees the context itself, so ownership starts only here.
  source->input_.reset(input);
  if (avformat_find_stream_info(input, nullptr) < 0) return nullptr;
  // Negative when the file has no such stream, and then it matches no packet in Decode().
  source->video_index_ = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  source->audio_index_ = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (source->video_index_ >= 0) {
    source->video_ = OpenDecoder(*input->streams[source->video_index_]);
    // A stream that is found but cannot be decoded fails the whole opening, even if the other one
    // could be.
    if (!source->video_) return nullptr;
  }
  if (source->audio_index_ >= 0) {
    source->audio_ = OpenDecoder(*input->streams[source->audio_index_]);
    if (!source->audio_) return nullptr;
  }
  if (!source->video_ && !source->audio_) return nullptr;
  return source;
}

Codec Source::OpenDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  Codec decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return nullptr;
  decoder->pkt_timebase = stream.time_base;
  decoder->thread_count = 0;  // as many as the machine has
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
  return decoder;
}

double Source::frame_rate() const {
  if (!video_) return 0;
  const AVStream& stream = *input_->streams[video_index_];
  AVRational rate = stream.avg_frame_rate;
  // Some streams have no average; the rate that libavformat guessed then serves, and 0 means
  // unknown.
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_q2d(rate);
}

// The container's duration counts in AV_TIME_BASE units, so 90000000 is 90 s. Failing that, the
// video stream's own is used, and 0 means unknown.
double Source::duration() const {
  if (input_->duration > 0) return static_cast<double>(input_->duration) / AV_TIME_BASE;
  if (!video_) return 0;
  const AVStream& stream = *input_->streams[video_index_];
  return stream.duration > 0 ? static_cast<double>(stream.duration) * av_q2d(stream.time_base) : 0;
}

// Counts from the start of the video stream; -1 means no time stamp. In a 1/90000 time base with
// start 45000, a stamp of 135000 gives 1.0.
double Source::VideoSeconds(const AVFrame& frame) const {
  const AVStream& stream = *input_->streams[video_index_];
  int64_t time = frame.best_effort_timestamp;
  if (time == AV_NOPTS_VALUE) return -1;
  if (stream.start_time != AV_NOPTS_VALUE) time -= stream.start_time;
  return static_cast<double>(time) * av_q2d(stream.time_base);
}

video::MediaInfo Source::Describe() const {
  video::MediaInfo info{};
  info.has_video = has_video();
  info.has_audio = has_audio();
  if (!video_) return info;
  info.width = video_->width;
  info.height = video_->height;
  info.frame_rate = frame_rate();
  const AVStream& stream = *input_->streams[video_index_];
  if (stream.nb_frames > 0 && stream.nb_frames <= UINT32_MAX) {
    info.frame_count = static_cast<uint32_t>(stream.nb_frames);
  } else {
    const double frames = std::round(duration() * info.frame_rate);
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined; 0 stands for unknown.
    info.frame_count = frames > 0 && frames <= UINT32_MAX ? static_cast<uint32_t>(frames) : 0;
  }
  return info;
}

// Passes on frames until the decoder wants input or is empty. The frame is unreferenced after each
// call, so a sink that keeps the data needs its own reference.
EncoderResult Source::Drain(AVCodecContext& decoder, const Sink& sink, AVFrame& frame) {
  for (;;) {
    const int status = avcodec_receive_frame(&decoder, &frame);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return EncoderResult::Ok;
    if (status < 0) return EncoderResult::CannotDecode;
    const EncoderResult result = sink(frame);
    av_frame_unref(&frame);
    if (result != EncoderResult::Ok) return result;
  }
}

EncoderResult Source::Decode(const Sink& video_sink, const Sink& audio_sink) {
  Packet packet(av_packet_alloc());
  Frame frame(av_frame_alloc());
  if (!packet || !frame) return EncoderResult::CannotDecode;
  int status;
  while ((status = av_read_frame(input_.get(), packet.get())) >= 0) {
    AVCodecContext* decoder = packet->stream_index == video_index_   ? video_.get()
                              : packet->stream_index == audio_index_ ? audio_.get()
                                                                     : nullptr;
    const Sink& sink = decoder == video_.get() ? video_sink : audio_sink;
    EncoderResult result = EncoderResult::Ok;
    // A damaged packet is passed over, as players do; the decoder resynchronises.
    if (decoder != nullptr && avcodec_send_packet(decoder, packet.get()) >= 0) {
      result = Drain(*decoder, sink, *frame);
    }
    av_packet_unref(packet.get());
    if (result != EncoderResult::Ok) return result;
  }
  if (status != AVERROR_EOF) return EncoderResult::CannotDecode;
  for (auto [decoder, sink] : {std::pair{video_.get(), &video_sink}, {audio_.get(), &audio_sink}}) {
    if (decoder == nullptr) continue;
    // A null packet makes the decoder give out the frames it still holds back.
    avcodec_send_packet(decoder, nullptr);
    const EncoderResult result = Drain(*decoder, *sink, *frame);
    if (result != EncoderResult::Ok) return result;
  }
  return EncoderResult::Ok;
}

}  // namespace vorx::mpegenc
