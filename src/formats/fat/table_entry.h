// The entries of a file allocation table, which chain the clusters of each file.
#pragma once

#include <cstdint>

#include "formats/fat/boot_sector.h"

namespace vorx::fat {

// Values in their FAT32 width; narrower entries are widened when they are read.
inline constexpr uint32_t kFreeCluster = 0;
inline constexpr uint32_t kEndOfChain = 0x0FFFFFFF;

constexpr bool IsEndOfChain(uint32_t value) { return value >= 0x0FFFFFF8; }

// The bytes of a table that hold one cluster's entry. FAT12 shares one of them with a neighbour.
class TableEntry {
 public:
  TableEntry(FatType type, uint32_t cluster);

  uint32_t offset() const { return offset_; }
  uint32_t size() const { return size_; }

  // `bytes` are the size() bytes at offset().
  uint32_t Read(const uint8_t* bytes) const;
  void Write(uint8_t* bytes, uint32_t value) const;

 private:
  uint32_t ReadField(const uint8_t* bytes) const;

  uint32_t offset_;
  uint32_t size_ = 2;
  uint32_t mask_;
  uint32_t shift_ = 0;
};

}  // namespace vorx::fat
