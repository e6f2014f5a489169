// A hard disk in memory, as a caller of a backup hands it over: partitions as tracks, a geometry,
// and a map of used blocks. Objects live on the stack.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_block_access.h"
#include "vorx/block_access_extensions.h"

namespace vorx::test {

struct TestPartition {
  uint64_t first_block = 0;
  uint64_t block_count = 0;
  uint8_t type = 0x06;
  std::u16string name;  // "C:", or empty
};

struct TestRun {
  uint64_t first;
  uint64_t length;
};

class TestDisk final : public TestBlockAccess {
 public:
  // `partitions` are the tracks, unless there are none; `used` are the used blocks, in order.
  TestDisk(uint64_t blocks, uint32_t block_size, std::vector<TestPartition> partitions = {},
           std::vector<TestRun> used = {});
  ~TestDisk() override;

  int32_t GetTrackCount() override { return static_cast<int32_t>(partitions_.size()); }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override;

  std::string bytes;  // blocks × block size; block i is filled with the byte i % 251 + 1
  std::vector<TestRun> used;
  uint64_t heads = 16;
  uint64_t sectors_per_track = 63;
  uint64_t cylinders = 1023;
  bool exact_geometry = true;
  uint64_t fail_block = UINT64_MAX;  // reads that touch it fail
  uint64_t largest_read = 0;         // the most blocks of one ReadDirect
  uint64_t count_calls = 0;          // of CountUsed

  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    largest_read = std::max(largest_read, count);
    if (first <= fail_block && fail_block < first + count) {
      *done = 0;
      return FSResult::ReadFailed;
    }
    return TestBlockAccess::ReadDirect(buffer, first, count, done);
  }
  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    if (first <= fail_block && fail_block < first + count) {
      *done = 0;
      return FSResult::ReadFailed;
    }
    return TestBlockAccess::Read(buffer, first, count, done);
  }

 private:
  class Partition;
  class PartitionInfo;
  class UsedBlocks;

  bool Load(uint64_t offset, void* buffer, size_t size) override {
    if (offset + size > bytes.size()) return false;
    std::memcpy(buffer, bytes.data() + offset, size);
    return true;
  }
  bool Store(uint64_t, const void*, size_t) override { return false; }

  uint32_t block_size_;
  std::vector<std::unique_ptr<Partition>> partitions_;
};

}  // namespace vorx::test
