// A decoded audio file at its own rate and channel count, as the libraries deliver it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contracts/audio/audio_plugins.h"

namespace vorx::audioplug {

// What a file says about its sound besides the samples. Texts are UTF-8.
struct SourceTags {
  std::string title;
  std::string artist;
  std::string album;
};

class PcmSource {
 public:
  virtual ~PcmSource() = default;

  // Rate and channels of what Read delivers; bits are what the file holds.
  virtual const audio::AudioFormat& GetFileFormat() const = 0;
  // Sample frames in the file, exact.
  virtual int64_t GetFrameCount() const = 0;
  // Up to `count` frames of 16-bit samples, interleaved. Answers the frames read; 0 at the end,
  // -1 on a failure.
  virtual int64_t Read(int16_t* frames, int64_t count) = 0;
  // The next Read starts at this frame.
  virtual bool Seek(int64_t frame) = 0;
  // Index marks the file carries, in its frames.
  virtual std::vector<int64_t> GetMarks() const = 0;
  virtual const SourceTags& GetTags() const = 0;
};

// The kind of a file's content, from its first bytes.
enum class SourceKind { Wav, Aiff, Mp3 };

}  // namespace vorx::audioplug
