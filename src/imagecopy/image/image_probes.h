// What a plain image file is, where it carries no description of its tracks; and the Apple
// partition map that a bare HFS volume is given on a disc.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx {

// True when block 16 of 2352-byte blocks holds an ISO 9660 volume descriptor in a raw mode 2
// form 1 sector. The file's position stays.
bool IsRawMode2IsoImage(PFile& file);

// True when any of the last 150 blocks of 2048 bytes holds a byte that is not 0, and for a file
// shorter than that. The file's position stays.
bool HasDataInLastBlocks(PFile* file);

// The blocks of 512 bytes of an Apple partition map: the driver descriptor, then one entry a
// partition, the map's own first.
class ApplePartitionMap {
 public:
  static constexpr uint32_t kBlockSize = 512;
  static constexpr size_t kMostNameSize = 31;

  ApplePartitionMap();

  void AddPartitionAt(std::string_view name, std::string_view type, uint32_t blocks,
                      uint32_t first_block);
  // Behind every partition that there is, with a block to spare.
  void AddPartition(std::string_view name, std::string_view type, uint32_t blocks);
  uint32_t FirstFreeBlock() const;
  uint32_t GetBlockCount() const { return static_cast<uint32_t>(bytes_.size() / kBlockSize); }
  std::span<const uint8_t> GetData() const { return bytes_; }

 private:
  uint8_t* Block(uint32_t index) { return &bytes_[size_t{index} * kBlockSize]; }
  const uint8_t* Block(uint32_t index) const { return &bytes_[size_t{index} * kBlockSize]; }

  std::vector<uint8_t> bytes_;
};

// The name of the HFS volume that the image is, from its master directory block; false when the
// image is no bare HFS volume.
bool GetHfsVolumeName(PFile& image, std::string& name);

}  // namespace vorx
