#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "modules/mastering/image_stream.h"

namespace vorx::mastering {

// Wraps each block of an image into a Mode 2 Form 1 sector: sub-header, data, EDC and ECC.
class Mode2Stream {
 public:
  explicit Mode2Stream(ImageStream& image) : image_(image) {}

  // As ImageStream::Read().
  void Read(std::span<uint8_t> buffer);

 private:
  void MakeSector();

  ImageStream& image_;
  std::array<uint8_t, 2352> sector_{};
  std::span<const uint8_t> unread_;
};

}  // namespace vorx::mastering
