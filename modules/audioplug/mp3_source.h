// MPEG audio files (MP3), through libmpg123.
#pragma once

#include <memory>
#include <string_view>

#include "modules/audioplug/pcm_source.h"

namespace vorx::audioplug {

// Null when the file cannot be opened or holds no MPEG audio.
std::unique_ptr<PcmSource> OpenMp3Source(std::u16string_view path);

}  // namespace vorx::audioplug
