/*
 * Locates a cluster's entry in a FAT of any width, then reads or replaces it through a mask and a
 * shift.
 */
#include "formats/fat/table_entry.h"

namespace vorx::fat {
namespace {

// The nine highest values of each width mark a bad cluster or the end of a chain.
constexpr uint32_t kMarkCount = 9;

}  // namespace

TableEntry::TableEntry(FatType type, uint32_t cluster) {
  if (type == FatType::Fat12) {
    // Two entries share 3 bytes: cluster 2 has the low 12 bits at offset 3, cluster 3 the high 12
    // bits at offset 4.
    offset_ = cluster + cluster / 2;
    mask_ = 0xFFF;
    shift_ = cluster % 2 * 4;
  } else {
    size_ = type == FatType::Fat16 ? 2 : 4;
    offset_ = cluster * size_;
    mask_ = type == FatType::Fat16 ? 0xFFFF : kEndOfChain;
  }
}

uint32_t TableEntry::ReadField(const uint8_t* bytes) const {
  return size_ == 2 ? ReadLittleEndian16(bytes) : ReadLittleEndian32(bytes);
}

uint32_t TableEntry::Read(const uint8_t* bytes) const {
  const uint32_t value = ReadField(bytes) >> shift_ & mask_;
  // Marks are widened so that one test fits all types: 0xFFF8 of FAT16 becomes 0x0FFFFFF8.
  return value > mask_ - kMarkCount ? value | (kEndOfChain & ~mask_) : value;
}

void TableEntry::Write(uint8_t* bytes, uint32_t value) const {
  // Keeps the bits outside the entry: a FAT12 neighbour's four, or the top four of FAT32. `bytes`
  // must therefore hold the table's current content.
  const uint32_t field = (ReadField(bytes) & ~(mask_ << shift_)) | (value & mask_) << shift_;
  if (size_ == 2) {
    WriteLittleEndian16(bytes, static_cast<uint16_t>(field));
  } else {
    WriteLittleEndian32(bytes, field);
  }
}

}  // namespace vorx::fat
