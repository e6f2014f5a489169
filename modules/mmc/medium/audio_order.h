// Which byte order a drive reads audio in.
#pragma once

#include "modules/mmc/medium/sample_order.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {

// From some blocks of the disc's audio tracks; nothing without audio that tells.
std::optional<bool> DetectBigEndianAudio(Device& device);

}  // namespace vorx::mmc
