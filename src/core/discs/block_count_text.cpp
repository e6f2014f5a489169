/*
 * Writes a block count as a duration, a size in MiB or both, in the order duration, line break,
 * size. 333000 blocks come to 650 MiB with 2048 bytes each and to 746 with 2352, as the division
 * drops the rest.
 */
#include "core/discs/block_count_text.h"

#include "core/text/message_file.h"
#include "formats/cd/address.h"
#include "foundation/locale/locale_format.h"
#include "foundation/track_mode.h"

namespace vorx {

std::u16string FormatBlockCountText(uint32_t blocks, BlockCountStyle style) {
  constexpr int kSecondsPerMinute = 60;
  constexpr uint64_t kMebibyte = 1024 * 1024;
  const CLocaleFormat locale;
  // Added in 64 bits, so that a count near the uint32_t limit does not wrap. The pause enters the
  // size as well as the duration.
  const uint64_t count = uint64_t{blocks} + (style.with_pause ? cd::kPauseFrames : 0);

  std::u16string text;
  if (style.duration || style.with_pause) {
    const auto seconds = static_cast<int>(count / cd::kFramesPerSecond);
    locale.FormatDuration(seconds / kSecondsPerMinute, seconds % kSecondsPerMinute,
                          static_cast<int>(count % cd::kFramesPerSecond), text);
  }
  if (style.line_break) text += u'\n';
  if (style.size) {
    const TRACKMODE mode = style.raw_blocks ? TRM_AUDIO_NOPRE : TRM_DATA_MODE1;
    std::u16string number = FormatStringW(u"%04d", count * GetTrackModeBlockSize(mode) / kMebibyte);
    locale.FormatNumber(number, /*with_decimals=*/false);
    text += number + LoadApiString(api_text::kMegabytes);
  }
  return text;
}

}  // namespace vorx
