// WAV and AIFF files, through libsndfile.
#pragma once

#include <memory>
#include <string_view>

#include "modules/audioplug/pcm_source.h"

namespace vorx::audioplug {

// Null when the file cannot be opened or holds no sound of these kinds.
std::unique_ptr<PcmSource> OpenSndfileSource(std::u16string_view path);

}  // namespace vorx::audioplug
