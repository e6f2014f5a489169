// What every block of a file-system image will hold, settled before the first byte is produced.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx::mastering {

inline constexpr uint32_t kBlockSize = 2048;
// In blocks: a CD track lasts at least four seconds.
inline constexpr uint32_t kShortestTrack = 300;

constexpr uint64_t BlocksFor(uint64_t bytes, uint32_t block_size = kBlockSize) {
  return bytes / block_size + (bytes % block_size != 0);
}

// Bytes that are fetched only while the image is streamed.
class Content {
 public:
  virtual ~Content() = default;
  // A file at its first byte. Null, or a file with an error, when the source is gone.
  virtual std::shared_ptr<PFile> Open() const = 0;
  // What to call it in an error text.
  virtual std::u16string Describe() const = 0;
  // The file whose bytes the content is, when any thread may open and read it instead of Open();
  // empty otherwise.
  virtual std::u16string PlainFilePath() const { return {}; }
};

// Block numbers are absolute: a later session starts at `first_block`. Space is handed out by a
// cursor that only moves forward and steps over reserved ranges. Blocks are filled in any order,
// and those that nothing fills hold zeros. Every operation throws MasteringError when the image
// would end beyond 32-bit block numbers.
class ImagePlan {
 public:
  // There is one for each file, so it is kept small: 20 bytes on 64-bit systems, where a block of
  // the plan's deque holds 25 rather than 21.
#pragma pack(push, 4)
  struct Run {
    const void* source = nullptr;  // the bytes or the content
    uint64_t size : 63 = 0;        // in bytes; zeros fill the rest of the last block
    bool is_content : 1 = false;
    uint32_t block = 0;

    // `size` of them, when there is no content; the plan keeps them.
    const uint8_t* bytes() const {
      return is_content ? nullptr : static_cast<const uint8_t*>(source);
    }
    // Not owned.
    const Content* content() const {
      return is_content ? static_cast<const Content*>(source) : nullptr;
    }
  };
#pragma pack(pop)

  explicit ImagePlan(uint32_t first_block = 0, uint32_t block_size = kBlockSize);

  uint32_t block_size() const { return block_size_; }
  uint32_t first_block() const { return first_block_; }
  // The first block behind everything that was allocated, reserved or skipped.
  uint32_t end_block() const { return end_block_; }
  uint32_t block_count() const { return end_block_ - first_block_; }
  uint32_t cursor() const { return cursor_; }

  // Answers the first of `count` consecutive blocks at or behind the cursor.
  uint32_t Allocate(uint64_t count);
  // Takes a range at a given place. False when it lies before the cursor or is reserved already.
  [[nodiscard]] bool Reserve(uint32_t block, uint64_t count);
  // Moves the cursor forward to `block`; nothing happens when it is already past it.
  void SkipTo(uint64_t block);
  // Moves the cursor to the next absolute block number that is a multiple of `blocks`.
  void Align(uint32_t blocks);

  // Only the given bytes are kept, so a block that is mostly zeros costs little memory.
  void PutBytes(uint32_t block, std::vector<uint8_t> bytes);
  // The first `size` bytes of `content`, which must outlive the plan.
  void PutContent(uint32_t block, uint64_t size, const Content& content);
  // Makes the plan the owner of a content that has no other.
  const Content& Keep(std::unique_ptr<Content> content);

  // Orders the runs for streaming. Throws when two overlap or one lies outside the image.
  void Seal();
  const std::deque<Run>& runs() const { return runs_; }

 private:
  uint32_t Extend(uint64_t end);
  void SortRuns();

  uint32_t block_size_;
  uint32_t first_block_;
  uint32_t cursor_;
  uint32_t end_block_;
  std::map<uint32_t, uint32_t> reserved_;  // start to end, for ranges the cursor has yet to pass
  std::deque<Run> runs_;
  std::deque<std::vector<uint8_t>> kept_bytes_;  // a run's bytes, apart, as few runs have any
  std::vector<std::unique_ptr<Content>> kept_;
};

}  // namespace vorx::mastering
