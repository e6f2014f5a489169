/*
 * Recognises bare image files by a few telling bytes and builds the Apple partition map for an HFS
 * volume. The two tests for ISO data read at fixed places and put the file's position back through
 * PositionKeeper, while GetHfsVolumeName leaves it moved. ApplePartitionMap keeps its blocks in
 * one byte vector in their on-disc, big-endian form, and reads its own fields back from there when
 * a new entry changes the earlier ones.
 */
#include "imagecopy/image/image_probes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr int64_t kRawBlock = 2352;
constexpr int64_t kDescriptorBlock = 16;
// 12 bytes of sync, 4 of header and 8 of subheader make 24; the descriptor's type byte comes next,
// then the identifier.
constexpr size_t kRawDescriptorId = 25;  // "CD001" behind sync, header and subheader
constexpr std::string_view kIsoId = "CD001";
constexpr uint32_t kLastBytes = 150 * 2048;

// Apple partition map (Inside Macintosh: Devices, 3-12 to 3-16).
namespace apm {
constexpr uint16_t kDriverSignature = 0x4552;  // "ER"
constexpr uint16_t kEntrySignature = 0x504D;   // "PM"
constexpr size_t kSignature = 0;
constexpr size_t kDescriptorBlockSize = 2;
constexpr size_t kDescriptorBlockCount = 4;
constexpr size_t kMapEntries = 4;
constexpr size_t kFirstBlock = 8;
constexpr size_t kBlocks = 12;
constexpr size_t kName = 16;
constexpr size_t kType = 48;
constexpr size_t kDataBlocks = 84;
constexpr size_t kStatus = 88;
constexpr uint32_t kStatusValidAllocatedInUse = 0x13;
constexpr std::string_view kMapName = "drowning by numbers";
constexpr std::string_view kMapType = "Apple_partition_map";
}  // namespace apm

// HFS master directory block (Inside Macintosh: Files, 2-60), 1024 bytes into the volume.
constexpr size_t kHfsMasterBlock = 1024;
constexpr std::string_view kHfsSignature = "BD";
constexpr size_t kHfsVolumeName = 1060;  // a Pascal string
constexpr size_t kHfsHead = 2048;

// Keeps the file's position for the caller.
class PositionKeeper {
 public:
  explicit PositionKeeper(PFile& file) : file_(file) {
    ok_ = file.GetPosition(&position_) == kFileOk;
  }
  // Puts the position back on each way out of the caller, early returns included. The file has to
  // outlive the keeper.
  ~PositionKeeper() {
    if (ok_) file_.Seek(SeekOrigin::Start, static_cast<int64_t>(position_));
  }
  bool ok() const { return ok_; }

 private:
  PFile& file_;
  uint64_t position_ = 0;
  bool ok_ = false;
};

uint32_t Be32(const uint8_t* field) { return ReadBigEndian32(field); }

// Cuts the name to 31 bytes. The fields are 32 bytes long and zeroed beforehand, so a zero always
// ends the text.
void CopyName(uint8_t* field, std::string_view name) {
  const size_t size = std::min(name.size(), ApplePartitionMap::kMostNameSize);
  std::memcpy(field, name.data(), size);
}

}  // namespace

bool IsRawMode2IsoImage(PFile& file) {
  uint64_t size = 0;
  if (file.GetSize(&size) != kFileOk) return false;
  const PositionKeeper keeper(file);
  // Block 16 begins at byte 16 * 2352 = 37632; a file that ends before 39984 fails the full-block
  // read below and is no such image.
  if (!keeper.ok() || file.Seek(SeekOrigin::Start, kDescriptorBlock * kRawBlock) != kFileOk)
    return false;
  std::array<uint8_t, kRawBlock> block;
  uint32_t read = 0;
  if (file.Read(block.data(), kRawBlock, &read) != kFileOk || read != kRawBlock) return false;
  return std::memcmp(&block[kRawDescriptorId], kIsoId.data(), kIsoId.size()) == 0;
}

bool HasDataInLastBlocks(PFile* file) {
  if (!file) return false;
  uint64_t size = 0;
  if (file->GetSize(&size) != kFileOk) return false;
  const PositionKeeper keeper(*file);
  if (!keeper.ok()) return false;
  // A file of exactly 307200 bytes is not short: it is read whole, from offset 0.
  if (size < kLastBytes) return true;
  if (file->Seek(SeekOrigin::Start, static_cast<int64_t>(size - kLastBytes)) != kFileOk)
    return false;
  std::vector<uint8_t> bytes(kLastBytes);
  uint32_t read = 0;
  if (file->Read(bytes.data(), kLastBytes, &read) != kFileOk || read != kLastBytes) return false;
  return std::ranges::any_of(bytes, [](uint8_t byte) { return byte != 0; });
}

// Starts with the zeroed driver descriptor block alone, so the map's own entry lands in block 1
// and covers one block. The device's block count is 1 at first and becomes 2 once that entry is
// in.
ApplePartitionMap::ApplePartitionMap() : bytes_(kBlockSize) {
  WriteBigEndian16(Block(0) + apm::kSignature, apm::kDriverSignature);
  WriteBigEndian16(Block(0) + apm::kDescriptorBlockSize, kBlockSize);
  WriteBigEndian32(Block(0) + apm::kDescriptorBlockCount, 1);
  AddPartitionAt(apm::kMapName, apm::kMapType, 1, 1);
}

// The given first block has to be right for the map as it is after this call, because the entry is
// appended after the shift of the others and is not moved itself.
void ApplePartitionMap::AddPartitionAt(std::string_view name, std::string_view type,
                                       uint32_t blocks, uint32_t first_block) {
  std::array<uint8_t, kBlockSize> entry{};
  WriteBigEndian16(&entry[apm::kSignature], apm::kEntrySignature);
  // The descriptor block is in the count but the new entry is not yet, so the count equals the
  // number of entries after the insertion.
  WriteBigEndian32(&entry[apm::kMapEntries], GetBlockCount());
  WriteBigEndian32(&entry[apm::kFirstBlock], first_block);
  WriteBigEndian32(&entry[apm::kBlocks], blocks);
  WriteBigEndian32(&entry[apm::kDataBlocks], blocks);
  WriteBigEndian32(&entry[apm::kStatus], apm::kStatusValidAllocatedInUse);
  CopyName(&entry[apm::kName], name);
  CopyName(&entry[apm::kType], type);

  if (GetBlockCount() > 1) {
    // The map's own entry grows by the new entry's block; what lies behind the map moves up.
    uint8_t* own = Block(1);
    WriteBigEndian32(own + apm::kBlocks, Be32(own + apm::kBlocks) + 1);
    WriteBigEndian32(own + apm::kDataBlocks, Be32(own + apm::kDataBlocks) + 1);
    // The map fills blocks 1 to entries, so a larger first block lies behind it. Adding a third
    // entry moves a partition at block 3 to 4, since 3 > 2, and leaves the map's own at 1.
    for (uint32_t i = 1; i < GetBlockCount(); ++i) {
      uint8_t* existing = Block(i);
      const uint32_t entries = Be32(existing + apm::kMapEntries);
      if (Be32(existing + apm::kFirstBlock) > entries)
        WriteBigEndian32(existing + apm::kFirstBlock, Be32(existing + apm::kFirstBlock) + 1);
      WriteBigEndian32(existing + apm::kMapEntries, entries + 1);
    }
  }
  // This may reallocate the vector, so the pointers from Block() are used before it and fetched
  // anew after it.
  bytes_.insert(bytes_.end(), entry.begin(), entry.end());
  WriteBigEndian32(Block(0) + apm::kDescriptorBlockCount, FirstFreeBlock());
}

// The extra block makes up for the map's growth. On a new map the first free block is 2, so 100
// blocks start at 3, as the map then takes 1 and 2. The next partition starts at 104, right behind
// the first, which has moved to 4.
void ApplePartitionMap::AddPartition(std::string_view name, std::string_view type,
                                     uint32_t blocks) {
  AddPartitionAt(name, type, blocks, FirstFreeBlock() + 1);
}

// Takes the furthest end of all entries, not that of the last one, as AddPartitionAt accepts them
// in any order.
uint32_t ApplePartitionMap::FirstFreeBlock() const {
  uint32_t free = 1;
  for (uint32_t i = 1; i < GetBlockCount(); ++i) {
    free = std::max(free, Be32(Block(i) + apm::kFirstBlock) + Be32(Block(i) + apm::kBlocks));
  }
  return free;
}

bool GetHfsVolumeName(PFile& image, std::string& name) {
  std::array<uint8_t, kHfsHead> head;
  uint32_t read = 0;
  if (image.Seek(SeekOrigin::Start, 0) != kFileOk ||
      image.Read(head.data(), kHfsHead, &read) != kFileOk || read != kHfsHead) {
    return false;
  }
  const bool empty_boot_blocks =
      std::all_of(head.begin(), head.begin() + kHfsMasterBlock, [](uint8_t b) { return b == 0; });
  if (!empty_boot_blocks ||
      std::memcmp(&head[kHfsMasterBlock], kHfsSignature.data(), kHfsSignature.size()) != 0) {
    return false;
  }
  // The length byte comes from the file; capping it at 31 keeps the copy inside head.
  const size_t length = std::min<size_t>(head[kHfsVolumeName], ApplePartitionMap::kMostNameSize);
  name.assign(reinterpret_cast<const char*>(&head[kHfsVolumeName + 1]), length);
  return true;
}

}  // namespace vorx
