// What the caller is told of an image file without burning it.
#pragma once

#include <optional>
#include <string_view>

#include "core/tracked_memory.h"
#include "imagecopy/image/image_reader.h"
#include "vorx/devices.h"

namespace vorx {

// Reads an image of the engine's own format, or an ISO image (*.iso), which is taken as one
// data track: of 2048-byte blocks, or of raw 2352-byte blocks when only those fit its size.
// Nothing for any other file, and nothing is left on the error list.
std::optional<ImageContents> OpenImageForInfo(std::u16string_view name);

// The table of contents of the image, as of a disc, or of the disc that a cue sheet (*.cue,
// *.txt) describes. Null when the file cannot be read as one.
TrackedPtr<VORX_DISC_INFO> DescribeDiscImage(std::u16string_view name);

// Whether the image's compilation would write onto another kind of medium than the image names.
bool IsImageMediumSwitchable(std::u16string_view name);

}  // namespace vorx
