#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "formats/udf/descriptor_tag.h"

namespace vorx::test {

// For tools that know no sessions: the image with its first anchor leading to a later session.
inline std::string ShowUdfSession(std::string image, uint32_t session_start) {
  constexpr size_t kBlock = 2048;
  const std::span anchor(reinterpret_cast<uint8_t*>(&image[kUdfAnchorBlock * kBlock]),
                         kUdfAnchorSize);
  std::ranges::copy(image.substr((session_start + kUdfAnchorBlock) * kBlock, anchor.size()),
                    anchor.begin());
  UdfTagFields tag = ReadUdfTag(anchor);
  tag.location = kUdfAnchorBlock;
  WriteUdfTag(anchor, tag);
  return image;
}

}  // namespace vorx::test
