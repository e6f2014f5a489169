/*
 * Builds a disk in memory with partitions and a map of its used blocks, for code that asks a block
 * access for such extensions. The constructor fills the blocks with a pattern, makes one partition
 * object for each description, and adds two extensions. These hold a reference to the disk and
 * read its public settings at each call, so a test can change them at any time, but the disk must
 * outlive them.
 */
#include "tests/support/test_disk.h"

#include "contracts/file_system/extension_collector.h"

namespace vorx::test {

class TestDisk::Partition final : public IVorxHDPartition {
 public:
  Partition(const TestPartition& partition, uint32_t index, uint32_t block_size)
      : name_(partition.name), type_(partition.type) {
    track_ = {.index = index,
              .first_block = partition.first_block,
              .block_count = partition.block_count,
              .block_size = block_size};
  }

  const VORX_WCHAR* GetName(int32_t) override { return name_.c_str(); }
  // The values from here on differ by index, so that a test can tell the partitions apart:
  // partition 1 has 0x1235 here and 0x81 as its byte value.
  uint32_t GetValue() override { return 0x1234 + track_.index; }
  uint32_t GetReserved1() override { return 0; }
  uint8_t GetType() override { return type_; }
  uint32_t GetFlags() override { return track_.index == 0 ? kFlag0 : kFlag1; }
  uint8_t GetByteValue() override { return static_cast<uint8_t>(0x80 + track_.index); }
  uint32_t GetReserved2() override { return 0; }
  const VorxFSBlockTrackInfo* GetTrackInfo() override { return &track_; }

 private:
  std::u16string name_;
  uint8_t type_;
  VorxFSBlockTrackInfo track_{};
};

class TestDisk::PartitionInfo final : public ExtensionImpl<IVorxBAExtPartitionInfo> {
 public:
  explicit PartitionInfo(TestDisk& disk) : disk_(disk) {}

  int32_t GetPartitionCount(int32_t) override {
    return static_cast<int32_t>(disk_.partitions_.size());
  }
  // The disk keeps the ownership; an index out of range gives null.
  IVorxHDPartition* GetPartition(int32_t index, int32_t) override {
    return index >= 0 && static_cast<size_t>(index) < disk_.partitions_.size()
               ? disk_.partitions_[index].get()
               : nullptr;
  }
  bool GetGeometry(uint64_t* cylinders, uint64_t* heads, uint64_t* sectors) override {
    *cylinders = disk_.cylinders;
    *heads = disk_.heads;
    *sectors = disk_.sectors_per_track;
    return true;
  }
  uint64_t GetTotalBlocks() override { return disk_.bytes.size() / disk_.block_size_; }
  bool IsGeometryExact() override { return disk_.exact_geometry; }

 private:
  TestDisk& disk_;
};

class TestDisk::UsedBlocks final : public ExtensionImpl<IVorxBAExtUsedBlockMap> {
 public:
  explicit UsedBlocks(TestDisk& disk) : disk_(disk) {}

  // Finds the first used run that reaches into the range, and cuts it to the range. With runs 10
  // to 14 and 20 to 29, a search from 12 to 24 gives 12 to 14, length 3; the next, from 15, gives
  // 20 to 24, length 5.
  FSResult NextRun(uint64_t from, uint64_t last, uint64_t* first, uint64_t* run_last,
                   uint64_t* length) override {
    for (const TestRun& run : disk_.used) {
      if (run.first + run.length <= from) continue;
      // Stopping here requires the runs to be in ascending order.
      if (run.first > last) break;
      *first = std::max(run.first, from);
      *run_last = std::min(run.first + run.length - 1, last);
      *length = *run_last - *first + 1;
      return FSResult::Ok;
    }
    return FSResult::OutOfRange;
  }

  // Adds up the used blocks in the range until the limit is reached, and reports the last block
  // looked at. With runs 10 to 14 and 20 to 29, range 12 to 24 and limit 5, it takes 3 blocks and
  // then 2: used is 5, runs is 2 and walked is 21. If the limit is not reached, walked is the end
  // of the range.
  FSResult CountUsed(uint64_t first, uint64_t last, uint64_t limit, uint64_t* used, uint64_t* runs,
                     uint64_t* walked) override {
    ++disk_.count_calls;
    *used = *runs = 0;
    *walked = last;
    for (const TestRun& run : disk_.used) {
      const uint64_t start = std::max(run.first, first);
      const uint64_t end = std::min(run.first + run.length - 1, last);
      if (start > end) continue;
      const uint64_t taken = std::min(end - start + 1, limit - *used);
      *used += taken;
      ++*runs;
      if (*used == limit) {
        *walked = start + taken - 1;
        break;
      }
    }
    return FSResult::Ok;
  }

 private:
  TestDisk& disk_;
};

TestDisk::TestDisk(uint64_t blocks, uint32_t block_size, std::vector<TestPartition> partitions,
                   std::vector<TestRun> used_runs)
    : used(std::move(used_runs)), block_size_(block_size) {
  bytes.resize(blocks * block_size);
  for (uint64_t i = 0; i < blocks; ++i) {
    // Each block repeats one byte from 1 to 251, so none looks like zeroed space and neighbours
    // differ. As 251 is no power of two, blocks 0 and 256 differ as well, with 1 and 6.
    std::memset(bytes.data() + i * block_size, static_cast<int>(i % 251 + 1), block_size);
  }
  // Must follow the resize, since the track is measured from the bytes.
  SetSize(bytes.size(), block_size);
  // Without any description, one partition gets all the blocks.
  if (partitions.empty()) partitions.push_back({.block_count = blocks});
  for (size_t i = 0; i < partitions.size(); ++i) {
    partitions_.push_back(
        std::make_unique<Partition>(partitions[i], static_cast<uint32_t>(i), block_size));
  }
  AddExtension(MakeVorxPtr<PartitionInfo>(*this));
  AddExtension(MakeVorxPtr<UsedBlocks>(*this));
}

}  // namespace vorx::test

namespace vorx::test {

// Defined here because destroying the partition pointers needs the complete Partition type.
TestDisk::~TestDisk() = default;

// Presents the partitions as the tracks, in place of the single track that SetSize() made.
const VorxFSBlockTrackInfo* TestDisk::GetTrackInfo(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < partitions_.size()
             ? partitions_[index]->GetTrackInfo()
             : nullptr;
}

}  // namespace vorx::test
