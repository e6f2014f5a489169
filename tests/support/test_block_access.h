// Block accesses for testing file-system drivers without the engine.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "platform/file.h"
#include "vorx/block_access.h"

namespace vorx::test {

// One track over all whole blocks, until SplitAt() makes more. Like a drive, it refuses a range
// that leaves its track. Objects live on the stack.
class TestBlockAccess : public CExtensionCollector<VorxImplements<IVorxFileSystemBlockAccess>,
                                                   IVorxFileSystemBlockAccessExtension> {
 public:
  // Ends the last track before `block`, and begins another there.
  void SplitAt(uint64_t block) {
    // The block must lie inside the last track, or the subtractions wrap. From one track of 100
    // blocks, SplitAt(40) makes 0 to 39 and 40 to 99; SplitAt(70) then cuts the second into 40 to
    // 69 and 70 to 99.
    VorxFSBlockTrackInfo next = tracks_.back();
    tracks_.back().block_count = block - next.first_block;
    next.block_count -= tracks_.back().block_count;
    next.first_block = block;
    ++next.index;
    tracks_.push_back(next);
  }

  int32_t GetTrackCount() override { return static_cast<int32_t>(tracks_.size()); }
  // The pointer leads into the vector, so a later SplitAt() can invalidate it. An index out of
  // range throws.
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override { return &tracks_.at(index); }
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override {
    for (const VorxFSBlockTrackInfo& track : tracks_) {
      // One unsigned comparison checks both ends. For a track of blocks 40 to 99, block 45 gives
      // 5, which is below 60; block 10 wraps to a huge number and fails.
      if (block - track.first_block < track.block_count) return &track;
    }
    // A block outside all tracks gets the first one, not null, so the caller has to check the
    // range itself, as IsInTrack() does.
    return &tracks_[0];
  }

  // All or nothing: the count done is either the whole request or 0. The range is checked before
  // Load() is called, so Load() need not check it. Only successful reads add to blocks_read.
  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    const bool ok = IsInTrack(first, count) && Load(first * block_size(), buffer, Bytes(count));
    *done = ok ? count : 0;
    blocks_read += *done;
    return ok ? FSResult::Ok : FSResult::ReadFailed;
  }
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    const bool ok = IsInTrack(first, count) && Store(first * block_size(), data, Bytes(count));
    *done = ok ? count : 0;
    return ok ? FSResult::Ok : FSResult::WriteFailed;
  }
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    // Goes through Read(), so direct reads are counted as well.
    return Read(buffer, first, count, done);
  }
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    return Write(data, first, count, done);
  }
  FSResult Flush() override { return FSResult::Ok; }

  uint64_t blocks_read = 0;

 protected:
  // Drops a partial block at the end: 5000 bytes in blocks of 2048 make 2 blocks. A derived class
  // calls it before any transfer, because block_size() reads the first track.
  void SetSize(uint64_t bytes, uint32_t block_size) {
    tracks_ = {{.block_count = bytes / block_size, .block_size = block_size}};
  }
  virtual bool Load(uint64_t offset, void* buffer, size_t size) = 0;
  virtual bool Store(uint64_t offset, const void* data, size_t size) = 0;

 private:
  uint32_t block_size() const { return tracks_[0].block_size; }
  size_t Bytes(uint64_t blocks) const { return static_cast<size_t>(blocks * block_size()); }
  bool IsInTrack(uint64_t first, uint64_t count) {
    const VorxFSBlockTrackInfo& track = *FindTrack(first);
    const uint64_t offset = first - track.first_block;
    // Comparing with what is left of the track avoids the overflow that first + count could have.
    // In a track of blocks 40 to 99, 10 blocks from 90 fit and 11 do not.
    return offset < track.block_count && count <= track.block_count - offset;
  }

  std::vector<VorxFSBlockTrackInfo> tracks_;
};

// The image is open to the test, which can inspect or damage it directly. The tracks are measured
// once, in the constructor, so the image must not shrink afterwards: the copies rely on the range
// check alone.
class MemoryBlockAccess : public TestBlockAccess {
 public:
  explicit MemoryBlockAccess(std::string image, uint32_t block_size = 2048)
      : bytes(std::move(image)) {
    SetSize(bytes.size(), block_size);
  }

  std::string bytes;

 private:
  bool Load(uint64_t offset, void* buffer, size_t size) override {
    std::memcpy(buffer, bytes.data() + offset, size);
    return true;
  }
  bool Store(uint64_t offset, const void* data, size_t size) override {
    std::memcpy(bytes.data() + offset, data, size);
    return true;
  }
};

// A missing file has no blocks.
class FileBlockAccess final : public TestBlockAccess {
 public:
  explicit FileBlockAccess(std::u16string_view path, uint32_t block_size = 2048,
                           platform::FileAccess access = platform::FileAccess::Read) {
    // Stays 0 if the file does not open. The track then has no blocks, and the range check refuses
    // every transfer.
    uint64_t size = 0;
    file_.Open(path, {.access = access});
    if (file_.is_open()) file_.GetSize(&size);
    SetSize(size, block_size);
  }

 private:
  bool Load(uint64_t offset, void* buffer, size_t size) override {
    size_t done = 0;
    file_.ReadAt(offset, buffer, size, &done);
    // A short read counts as a failure.
    return done == size;
  }
  bool Store(uint64_t offset, const void* data, size_t size) override {
    size_t done = 0;
    file_.WriteAt(offset, data, size, &done);
    return done == size;
  }

  platform::File file_;
};

}  // namespace vorx::test
