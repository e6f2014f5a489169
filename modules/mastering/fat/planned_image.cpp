/*
 * Presents a planned FAT image as a read-only file, so that it can be embedded in another image.
 * PlannedImage seals and keeps the plan, and each Open() returns a reader with its own stream and
 * position. The reader only moves forward, and reports a failure to produce the bytes as an error
 * entry and a failed read.
 */
#include "modules/mastering/fat/planned_image.h"

#include <algorithm>
#include <new>
#include <optional>

#include "modules/mastering/image_stream.h"
#include "modules/mastering/mastering_error.h"
#include "platform/unicode.h"
#include "support/errors/text_error.h"

namespace vorx::fat {
namespace {

// Read-only, from its start on.
class PlannedImageFile final : public PFile {
 public:
  PlannedImageFile(const mastering::ImagePlan& plan, uint64_t size) : stream_(plan), left_(size) {}

  FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
    if (!read || (!buffer && count > 0)) return kFileFailed;
    *read = 0;
    // Reading at the end succeeds with 0 bytes. With 100 bytes left, a request for 4096 gives 100
    // and the next one 0.
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(count, left_));
    try {
      stream_.Read(std::span(static_cast<uint8_t*>(buffer), wanted));
    } catch (const mastering::MasteringError& error) {
      AddVisibleError(FromUtf8(error.what()));
      return kFileFailed;
    } catch (const std::bad_alloc&) {
      AddVisibleError(u"There is not enough memory to make the file system.");
      return kFileFailed;
    }
    // Reached only after a full read, so that a failed one leaves the position as it was.
    left_ -= wanted;
    position_ += wanted;
    *read = wanted;
    return kFileOk;
  }
  FileError GetError() override { return kFileOk; }
  FileError GetPosition(uint64_t* position) override {
    if (!position) return kFileFailed;
    *position = position_;
    return kFileOk;
  }
  // Only to where it is.
  FileError Seek(SeekOrigin origin, int64_t offset) override {
    // The sign is checked before the cast, which would turn a negative offset into a huge
    // position.
    const bool stays = (origin == SeekOrigin::Start && offset >= 0 &&
                        static_cast<uint64_t>(offset) == position_) ||
                       (origin == SeekOrigin::Current && offset == 0) || origin == SeekOrigin::None;
    return stays ? kFileOk : kFileFailed;
  }
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return u""; }
  // What Read() takes from one part it adds to the other, so the sum stays the full size.
  FileError GetSize(uint64_t* size) override {
    if (!size) return kFileFailed;
    *size = position_ + left_;
    return kFileOk;
  }
  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  mastering::ImageStream stream_;
  uint64_t left_;
  uint64_t position_ = 0;
};

}  // namespace

PlannedImage::PlannedImage(mastering::ImagePlan plan) : plan_(std::move(plan)) { plan_.Seal(); }

std::shared_ptr<PFile> PlannedImage::Open() const {
  return std::make_shared<PlannedImageFile>(plan_, size());
}

}  // namespace vorx::fat
