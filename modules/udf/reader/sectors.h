// The medium in the sectors of one volume.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/udf/fields.h"
#include "modules/fsdriver/medium.h"

namespace vorx::udf {

using Bytes = std::vector<uint8_t>;

struct Sectors {
  const fsdriver::Medium* medium = nullptr;
  uint32_t size = 0;    // bytes; the logical blocks are as large
  uint64_t origin = 0;  // the address of sector 0: that of the track, for a volume that was moved

  uint64_t AddressOf(uint64_t sector) const { return origin + sector * size; }
  uint64_t SectorAt(uint64_t address) const { return (address - origin) / size; }
  // The number of a sector, counted from the start of the medium.
  uint64_t OnMedium(uint64_t sector) const { return AddressOf(sector) / size; }
  uint64_t CountFor(uint64_t bytes) const { return bytes / size + (bytes % size != 0); }

  // Empty when they cannot be read.
  Bytes Read(uint64_t sector, uint32_t count = 1) const {
    Bytes bytes(size_t{count} * size);
    return medium->Read(AddressOf(sector), bytes) ? bytes : Bytes();
  }
};

}  // namespace vorx::udf
