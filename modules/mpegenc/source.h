// A video file of any format that libavformat reads, decoded frame by frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "contracts/video/mpeg_encoder.h"
#include "modules/mpegenc/av_handles.h"

namespace vorx::mpegenc {

class Source {
 public:
  // Opens the file and the decoders of its best video and audio streams; null when it has
  // neither, or when it cannot be read.
  static std::unique_ptr<Source> Open(const std::u16string& path);

  video::MediaInfo Describe() const;
  bool has_video() const { return video_ != nullptr; }
  bool has_audio() const { return audio_ != nullptr; }
  // Of the video stream; 0 when unknown.
  double frame_rate() const;
  // Seconds from the start of the file; 0 when unknown.
  double duration() const;
  const AVCodecContext* video_decoder() const { return video_.get(); }
  const AVCodecContext* audio_decoder() const { return audio_.get(); }
  // Seconds of a decoded frame's time stamp, of the stream that it came from, from the start of
  // the file.
  double VideoSeconds(const AVFrame& frame) const;

  // Hands each decoded frame to its sink in the order of the file, the frames still held in the
  // decoders at the end included. A sink that answers an error stops the reading. Once for each
  // object: the file is not read again.
  using Sink = std::function<video::EncoderResult(AVFrame&)>;
  video::EncoderResult Decode(const Sink& video_sink, const Sink& audio_sink);

 private:
  Source() = default;
  static Codec OpenDecoder(const AVStream& stream);
  video::EncoderResult Drain(AVCodecContext& decoder, const Sink& sink, AVFrame& frame);

  Input input_;
  int video_index_ = -1;
  int audio_index_ = -1;
  Codec video_;
  Codec audio_;
};

}  // namespace vorx::mpegenc
