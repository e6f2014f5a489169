// The encoding of a video file that is not MPEG yet into the MPEG file that a Video CD item reads,
// through an encoder plug-in. Before the burn it only estimates the stream; the Video CD
// compilation runs the encoding, and removes the encoded file at the end of the burn.
//
// The object is used by one thread, which also receives every progress report; the plug-in
// encodes on a thread of its own meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "audiovideo/vcd/encoder_modules.h"
#include "contracts/progress.h"

namespace vorx {

// What the Video CD compilation decides for the files that it encodes.
struct EncodingSettings {
  bool super_video_cd = false;
  bool ntsc = false;
  // The rate that the compilation asks for, in KB/s: it sets a Super Video CD's bit rates and the
  // estimate of an MPEG-2 stream.
  int32_t encoding_value = 225;
  std::u16string temp_folder;
};

// The source as it will be encoded.
struct EncodingEstimate {
  bool has_video = false;
  uint32_t frame_count = 0;
  double frame_rate = 0;      // of the source
  uint32_t playing_time = 0;  // CD frames
  uint32_t size_in_blocks = 0;
};

// A Super Video CD's rates for the compilation's encoding value: bit/s, and kbit/s before they are
// made one of Layer II's.
int32_t SuperVideoCdVideoBitRate(int32_t encoding_value);
int32_t SuperVideoCdAudioBitRate(int32_t encoding_value);
// The rate of MPEG audio Layer II nearest to `kbit`; the lower one of two as near.
int32_t NearestLayer2Rate(int32_t kbit);
// Blocks of the encoded stream with the item's front margin.
uint32_t EstimateSizeInBlocks(bool mpeg2, int32_t encoding_value, uint32_t playing_time);

enum class EncodingOutcome { Failed, Aborted, Encoded };

class SourceEncoding {
 public:
  explicit SourceEncoding(std::u16string source) : source_(std::move(source)) {}
  // Closes the source. The encoded file stays: DeleteTempFile() removes it.
  ~SourceEncoding();
  SourceEncoding(const SourceEncoding&) = delete;
  SourceEncoding& operator=(const SourceEncoding&) = delete;

  // Asks the plug-in about the source. False, with an entry, when no plug-in serves, when it
  // cannot read the source or when the source has no frame rate.
  bool Scan(const EncodingSettings& settings, EncodingEstimate* estimate);

  // Encodes the source into a new temporary file of the settings' folder, reporting the range
  // `start` to `end` of 100 to `progress`. A failure adds an entry, an abort none. The plug-in's
  // work files are gone on every way out; the encoded file stays on success only.
  EncodingOutcome Encode(CProgress& progress, int32_t start, int32_t end,
                         const EncodingSettings& settings);

  // Removes the encoded file, with a log line, when there is one.
  void DeleteTempFile();
  // Empty when there is none.
  const std::u16string& output_file() const { return output_; }
  const std::u16string& source() const { return source_; }

 private:
  void CloseSource();
  void LogEncodingStart(const video::EncodingParameters& parameters, uint64_t source_size,
                        int32_t encoding_value);

  std::u16string source_;
  EncoderObject encoder_;
  bool source_open_ = false;
  EncodingEstimate estimate_;
  std::u16string output_;
};

}  // namespace vorx
