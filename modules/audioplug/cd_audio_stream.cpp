/*
 * Delivers a PCM source as 16-bit stereo at the CD rate. Read limits each request to the announced
 * length, then takes frames straight from ReadStereo or, when a converter exists, through
 * ReadConverted, which feeds it blocks from the same ReadStereo. Both paths share the stereo_
 * buffer, and position_ counts what was delivered. Seek moves the source and resets the converter
 * state with it.
 */
#include "modules/audioplug/cd_audio_stream.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace vorx::audioplug {
namespace {

constexpr int64_t kCdRate = audio::kCdAudioFormat.sample_rate;
constexpr int64_t kChunkFrames = 4096;

}  // namespace

// A null converter_ is what later selects the direct path, so a source already at the CD rate
// leaves here without one.
std::unique_ptr<CdAudioStream> CdAudioStream::Make(std::unique_ptr<PcmSource> source) {
  std::unique_ptr<CdAudioStream> stream(new CdAudioStream(std::move(source)));
  if (stream->rate_ == kCdRate) return stream;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t error = nullptr;
  stream->converter_ =
      soxr_create(stream->rate_, kCdRate, kCdChannels, &error, &io, &quality, nullptr);
  if (error != nullptr || stream->converter_ == nullptr) return nullptr;
  return stream;
}

CdAudioStream::CdAudioStream(std::unique_ptr<PcmSource> source)
    : source_(std::move(source)), rate_(source_->GetFileFormat().sample_rate) {
  // ToCdFrame divides by rate_, so this has to wait until the initializers have set it.
  frames_ = ToCdFrame(source_->GetFrameCount());
}

CdAudioStream::~CdAudioStream() {
  if (converter_ != nullptr) soxr_delete(converter_);
}

int64_t CdAudioStream::ToCdFrame(int64_t source_frame) const {
  // Multiplying first keeps the precision: 96000 frames at 48000 Hz give 96000 * 44100 / 48000 =
  // 88200. Fractions are dropped.
  return rate_ == kCdRate ? source_frame : source_frame * kCdRate / rate_;
}

int64_t CdAudioStream::ReadStereo(int64_t count) {
  const int channels = source_->GetFileFormat().channels;
  native_.resize(static_cast<size_t>(count * channels));
  const int64_t read = source_->Read(native_.data(), count);
  // At the end or on a failure stereo_ keeps its old contents, so callers must check the result
  // before using it.
  if (read <= 0) return read;
  stereo_.resize(static_cast<size_t>(read * kCdChannels));
  for (int64_t frame = 0; frame < read; ++frame) {
    const int16_t* in = &native_[static_cast<size_t>(frame * channels)];
    // Mono goes to both sides; of more channels the first two are left and right.
    stereo_[static_cast<size_t>(frame * 2)] = in[0];
    stereo_[static_cast<size_t>(frame * 2 + 1)] = channels == 1 ? in[0] : in[1];
  }
  return read;
}

int64_t CdAudioStream::Read(int16_t* frames, int64_t count) {
  // Keeps surplus converter output from running past the announced length.
  count = std::min(count, frames_ - position_);
  if (count <= 0) return 0;
  int64_t delivered = 0;
  if (converter_ == nullptr) {
    const int64_t read = ReadStereo(count);
    if (read < 0) return -1;
    if (read > 0) std::memcpy(frames, stereo_.data(), static_cast<size_t>(read) * kCdFrameBytes);
    delivered = read;
  } else {
    delivered = ReadConverted(frames, count);
    if (delivered < 0) return -1;
    // The converter may end a frame or two short of the length: those are silence.
    if (delivered == 0 && source_ended_) {
      delivered = count;
      std::memset(frames, 0, static_cast<size_t>(count) * kCdFrameBytes);
    }
  }
  position_ += delivered;
  return delivered;
}

// Loops because the converter may absorb input without producing a frame yet. A result of 0
// therefore means that the source has ended and the converter is drained, which Read relies on to
// add silence.
int64_t CdAudioStream::ReadConverted(int16_t* frames, int64_t count) {
  while (true) {
    size_t produced = 0;
    if (source_ended_) {
      // Drains what the converter holds back.
      if (soxr_process(converter_, nullptr, 0, nullptr, frames, static_cast<size_t>(count),
                       &produced) != nullptr) {
        return -1;
      }
      return static_cast<int64_t>(produced);
    }
    if (pending_ == 0) {
      const int64_t read = ReadStereo(kChunkFrames);
      if (read < 0) return -1;
      if (read == 0) {
        source_ended_ = true;
        continue;
      }
      pending_ = read;
      consumed_ = 0;
    }
    size_t used = 0;
    if (soxr_process(converter_, &stereo_[static_cast<size_t>(consumed_ * kCdChannels)],
                     static_cast<size_t>(pending_), &used, frames, static_cast<size_t>(count),
                     &produced) != nullptr) {
      return -1;
    }
    // The converter may take part of a block; the rest stays in stereo_ for the next round or the
    // next call.
    consumed_ += static_cast<int64_t>(used);
    pending_ -= static_cast<int64_t>(used);
    if (produced > 0) return static_cast<int64_t>(produced);
  }
}

bool CdAudioStream::Seek(int64_t frame) {
  // The end itself is a valid target; the next Read then answers 0.
  if (frame < 0 || frame > frames_) return false;
  const int64_t source_frame = rate_ == kCdRate ? frame : frame * rate_ / kCdRate;
  if (!source_->Seek(source_frame)) return false;
  if (converter_ != nullptr && soxr_clear(converter_) != nullptr) return false;
  source_ended_ = false;
  // With nothing pending, the next read fetches a new block, which also resets consumed_.
  pending_ = 0;
  position_ = frame;
  return true;
}

}  // namespace vorx::audioplug
