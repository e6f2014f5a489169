// A source as CD audio: stereo by channel mapping, 44100 Hz through libsoxr.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "modules/audioplug/pcm_source.h"

struct soxr;

namespace vorx::audioplug {

inline constexpr int kCdChannels = 2;
inline constexpr int kCdFrameBytes = 4;

class CdAudioStream {
 public:
  // Null when the rate converter cannot be made.
  static std::unique_ptr<CdAudioStream> Make(std::unique_ptr<PcmSource> source);
  ~CdAudioStream();

  const PcmSource& source() const { return *source_; }
  // Frames of CD audio in the whole file: the source's, at 44100 Hz.
  int64_t GetFrameCount() const { return frames_; }
  // A source frame position at 44100 Hz.
  int64_t ToCdFrame(int64_t source_frame) const;
  // Up to `count` frames. Answers the frames delivered, 0 at the end, -1 on a failure.
  int64_t Read(int16_t* frames, int64_t count);
  // Exact to the frame where the rate is 44100 Hz; the converter starts afresh otherwise.
  bool Seek(int64_t frame);

 private:
  explicit CdAudioStream(std::unique_ptr<PcmSource> source);
  // Reads source frames and maps them to stereo, into stereo_.
  int64_t ReadStereo(int64_t count);
  int64_t ReadConverted(int16_t* frames, int64_t count);

  std::unique_ptr<PcmSource> source_;
  int32_t rate_;
  int64_t frames_;
  int64_t position_ = 0;  // CD frames delivered since the start
  soxr* converter_ = nullptr;
  bool source_ended_ = false;
  int64_t pending_ = 0;   // frames of stereo_ that the converter has yet to take
  int64_t consumed_ = 0;  // frames of stereo_ that it took
  std::vector<int16_t> native_;
  std::vector<int16_t> stereo_;
};

}  // namespace vorx::audioplug
