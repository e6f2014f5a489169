// Where video that is no MPEG program stream meets the encoder plug-ins, which make MPEG of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audiovideo/vcd/video_cd_item.h"

namespace vorx {

// What the disc asks of an encoded stream.
struct VideoEncodingTarget {
  static constexpr int32_t kDefaultQuality = 225;

  bool super_video_cd = false;
  VideoStandard standard = VideoStandard::Pal;
  std::u16string temporary_folder;  // for the encoded files
  int32_t quality = kDefaultQuality;
};

struct VideoProbe {
  std::optional<int64_t> frame_count;  // when the plug-in could read it
};

// What an encoder plug-in learns of a file; nothing when no plug-in opens it, none being
// installed included. It may leave entries on the thread's error list.
std::optional<VideoProbe> ProbeVideo(std::u16string_view path);

// An item that encodes `path` before it is burned. Null, after an error entry, when no encoder
// can be had.
std::unique_ptr<CVCDFileItem> MakeEncodingVideoItem(std::u16string_view path,
                                                    const VideoEncodingTarget& target);

// The item for a file of the caller's record: an MPEG program stream (or RIFF/CDXA) is read as it
// is, anything else, and whatever `encode` is asked for, is encoded first.
std::unique_ptr<CVCDFileItem> MakeVideoItem(std::u16string_view path, bool encode,
                                            const VideoEncodingTarget& target);

}  // namespace vorx
