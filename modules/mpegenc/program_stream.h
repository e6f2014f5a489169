// Encoding a decoded source into the MPEG program stream of a Video CD (MPEG-1 video) or a Super
// Video CD (MPEG-2 video), with MPEG audio Layer II, as their standards lay it out.
#pragma once

#include <string>

#include "contracts/video/mpeg_encoder.h"
#include "modules/mpegenc/source.h"

namespace vorx::mpegenc {

// Defaults: those of the targets' standards for a constant bit rate.
inline constexpr int32_t kVideoCdVideoBitRate = 1150000;
inline constexpr int32_t kSuperVideoCdVideoBitRate = 2040000;
inline constexpr int32_t kDefaultAudioBitRate = 224;  // kbit/s

// Whether `parameters` name a target, a standard and rates that the target allows.
bool AreValid(const video::EncodingParameters& parameters);

// Reads all of `source` and writes the stream to `path`, replacing what is there. The callback
// may be null. Answers Aborted as soon as the callback asks for it.
video::EncoderResult EncodeProgramStream(Source& source,
                                         const video::EncodingParameters& parameters,
                                         const std::u16string& path,
                                         video::IEncoderCallback* callback);

}  // namespace vorx::mpegenc
