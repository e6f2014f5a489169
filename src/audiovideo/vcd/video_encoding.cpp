#include "audiovideo/vcd/video_encoding.h"

#include "support/errors/text_error.h"

namespace vorx {

std::optional<VideoProbe> ProbeVideo(std::u16string_view /*path*/) { return std::nullopt; }

std::unique_ptr<CVCDFileItem> MakeEncodingVideoItem(std::u16string_view path,
                                                    const VideoEncodingTarget& /*target*/) {
  AddVisibleError(u"No MPEG encoder is installed, so this video cannot be put on a Video CD: " +
                  std::u16string(path));
  return nullptr;
}

std::unique_ptr<CVCDFileItem> MakeVideoItem(std::u16string_view path, bool encode,
                                            const VideoEncodingTarget& target) {
  if (encode || !CVCDFileItem::LooksLikeProgramStream(path)) {
    return MakeEncodingVideoItem(path, target);
  }
  return std::make_unique<CVCDFileItem>(path, 0);
}

}  // namespace vorx
