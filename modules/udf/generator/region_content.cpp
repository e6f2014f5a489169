/*
 * Presents a UDF region to the image plan as a file whose bytes are made while they are read.
 * PutRegion wraps the region and its owner in a RegionContent that the plan keeps, and Open
 * returns a RegionFile that calls the region's fill for one block after another. Reading goes
 * forward only.
 */
#include "modules/udf/generator/region_content.h"

#include <algorithm>
#include <array>

namespace vorx::udf {
namespace {

// Reads a region once, from its start. Whole blocks are made straight in the reader's buffer.
class RegionFile final : public PFile {
 public:
  explicit RegionFile(const Region& region) : region_(region) {}

  FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
    *read = static_cast<uint32_t>(std::min<uint64_t>(count, size() - position_));
    // Reading 2.5 blocks from the start makes two in place and the third in block_, of which half
    // is copied. The next read begins at that offset and copies the rest without another fill. At
    // the end of the region *read is 0 and the loop is skipped.
    for (std::span rest(static_cast<uint8_t*>(buffer), *read); !rest.empty();) {
      const auto offset = static_cast<size_t>(position_ % kBlockSize);
      if (offset == 0 && rest.size() >= kBlockSize) {
        const Block whole = rest.first<kBlockSize>();
        // The caller's buffer may hold old bytes, and those that fill leaves alone must be zero.
        std::ranges::fill(whole, 0);
        region_.fill(static_cast<uint32_t>(position_ / kBlockSize), whole);
        rest = rest.subspan(kBlockSize);
        position_ += kBlockSize;
        continue;
      }
      if (offset == 0) {
        block_.fill(0);
        region_.fill(static_cast<uint32_t>(position_ / kBlockSize), block_);
      }
      const size_t part = std::min(rest.size(), kBlockSize - offset);
      std::copy_n(&block_[offset], part, rest.begin());
      rest = rest.subspan(part);
      position_ += part;
    }
    return kFileOk;
  }

  FileError GetPosition(uint64_t* position) override { return Answer(position, position_); }
  FileError GetSize(uint64_t* bytes) override { return Answer(bytes, size()); }
  FileError GetError() override { return kFileOk; }
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return u""; }

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  // A jump into the middle of a block would find the wrong bytes in block_.
  FileError Seek(SeekOrigin, int64_t) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  uint64_t size() const { return region_.blocks.count * kBlockSize; }
  static FileError Answer(uint64_t* out, uint64_t value) {
    *out = value;
    return kFileOk;
  }

  // Belongs to the RegionContent that opened this file, which must outlive it.
  const Region& region_;
  uint64_t position_ = 0;
  // Valid while position_ is inside a block; kept between reads.
  std::array<uint8_t, kBlockSize> block_;
};

class RegionContent final : public mastering::Content {
 public:
  RegionContent(Region region, std::shared_ptr<const void> owner)
      : owner_(std::move(owner)), region_(std::move(region)) {}

  std::shared_ptr<PFile> Open() const override { return std::make_shared<RegionFile>(region_); }
  std::u16string Describe() const override { return u"A UDF structure"; }

 private:
  // Declared before region_ and so destroyed after it, which keeps what the region may refer to
  // alive.
  std::shared_ptr<const void> owner_;
  Region region_;
};

}  // namespace

void PutRegion(mastering::ImagePlan& plan, Region region, std::shared_ptr<const void> owner) {
  // Copied first, because the arguments below have no fixed order of evaluation and one of them
  // moves the region away.
  const BlockRun blocks = region.blocks;
  plan.PutContent(static_cast<uint32_t>(blocks.first), blocks.count * kBlockSize,
                  plan.Keep(std::make_unique<RegionContent>(std::move(region), std::move(owner))));
}

}  // namespace vorx::udf
