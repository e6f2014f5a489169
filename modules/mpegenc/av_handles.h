// Scope owners of libavformat's, libavcodec's, libswscale's and libswresample's objects.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vorx::mpegenc {

// Gives FFmpeg objects unique_ptr owners whose deleters call the matching release function, so
// that an early return frees what was built so far. Where a release function takes the address of
// a pointer in order to null it, the deleter passes its own parameter, a local copy. unique_ptr
// runs a deleter only for a non-null pointer, so none of them tests for null.
struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output context owns its file through `pb` once avio_open() has given it one.
struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    // avformat_free_context() does not close `pb`, so the file is closed first. When avio_open()
    // failed, `pb` is null and avio_closep() does nothing.
    if (!(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;
using AudioFifo = std::unique_ptr<AVAudioFifo, FifoFreer>;

}  // namespace vorx::mpegenc
