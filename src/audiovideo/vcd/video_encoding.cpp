/*
 * Chooses between reading a video file as it lies and an item that encodes it first, and
 * separately asks an encoder plug-in for a file's frame count.
 */
#include "audiovideo/vcd/video_encoding.h"

#include "audiovideo/vcd/avi_vcd_file_item.h"
#include "audiovideo/vcd/encoder_modules.h"

namespace vorx {

std::optional<VideoProbe> ProbeVideo(std::u16string_view path) {
  const std::u16string source(path);
  EncoderObject encoder = SelectEncoderModule(source);
  if (!encoder || encoder->OpenSource(source.c_str()) != video::EncoderResult::Ok) {
    return std::nullopt;
  }
  VideoProbe probe;
  video::MediaInfo info{};
  // Failing here still returns a probe, with no frame count; an empty result means that the source
  // could not be opened.
  if (encoder->GetMediaInfo(sizeof info, &info) == video::EncoderResult::Ok) {
    probe.frame_count = info.frame_count;
  }
  encoder->CloseSource();
  return probe;
}

std::unique_ptr<CVCDFileItem> MakeEncodingVideoItem(std::u16string_view path,
                                                    const VideoEncodingTarget& target) {
  return std::make_unique<CAVIVCDFileItem>(path, 0, target);
}

std::unique_ptr<CVCDFileItem> MakeVideoItem(std::u16string_view path, bool encode,
                                            const VideoEncodingTarget& target) {
  // When encoding is asked for, the file's beginning is not examined at all.
  if (encode || !CVCDFileItem::LooksLikeProgramStream(path)) {
    return MakeEncodingVideoItem(path, target);
  }
  return std::make_unique<CVCDFileItem>(path, 0);
}

}  // namespace vorx
