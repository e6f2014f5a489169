/*
 * Reads an open file through its list of extents. Load() fetches the list and adds up where each
 * extent ends; Read() clips the request to the file, and ReadAt() maps it to addresses on the
 * medium. Any change made through the tree may move the data, so Read() loads the list again when
 * the tree's change count differs. Failures return -1 and keep their reason for TakeError().
 */
#include "modules/fsdriver/file_handle.h"

#include <algorithm>
#include <utility>

namespace vorx::fsdriver {

std::optional<uint64_t> SeekTarget(uint64_t position, uint64_t size, int64_t offset,
                                   FSSeekOrigin origin) {
  uint64_t base = 0;
  switch (origin) {
    case FSSeekOrigin::Start: break;
    case FSSeekOrigin::Current: base = position; break;
    case FSSeekOrigin::End: base = size; break;
    default: return std::nullopt;
  }
  // A target before the start wraps around to one beyond any size.
  const uint64_t target = base + static_cast<uint64_t>(offset);
  // The size itself is allowed, as the end of the file. The other bound keeps the position within
  // what Seek() can return as a positive number.
  return target <= std::min<uint64_t>(size, INT64_MAX) ? std::optional(target) : std::nullopt;
}

FSResult FileHandle::Load() {
  // A removed file has no parent any more.
  if (file_->parent.expired()) return FSResult::OutOfRange;
  const FSResult result = tree_->GetExtents(*file_, &extents_);
  if (result != FSResult::Ok) return result;
  ends_.clear();
  uint64_t end = 0;
  // Lengths of 100 and 50 give ends of 100 and 150.
  for (const Extent& extent : extents_) ends_.push_back(end += extent.length);
  loaded_at_change_ = tree_->change_count();
  return FSResult::Ok;
}

int64_t FileHandle::Read(void* buffer, uint64_t count) {
  if (loaded_at_change_ != tree_->change_count() && Load() != FSResult::Ok) {
    return Fail(FSResult::ReadFailed);
  }
  const uint64_t size = file_->node->size;
  // Gives 0 when the file has shrunk below the position. With a size of 100 and a position of 90,
  // a request for 50 becomes 10.
  count = std::min<uint64_t>({count, size - std::min(size, position_), SIZE_MAX});
  if (!ReadAt(position_, {static_cast<uint8_t*>(buffer), static_cast<size_t>(count)})) {
    return Fail(FSResult::ReadFailed);
  }
  position_ += count;
  return static_cast<int64_t>(count);
}

int64_t FileHandle::Seek(int64_t offset, FSSeekOrigin origin) {
  const std::optional<uint64_t> target = SeekTarget(position_, file_->node->size, offset, origin);
  if (!target) return Fail(FSResult::OutOfRange);
  return static_cast<int64_t>(position_ = *target);
}

FSResult FileHandle::TakeError() { return std::exchange(error_, FSResult::Ok); }

bool FileHandle::ReadAt(uint64_t position, std::span<uint8_t> bytes) const {
  // The range must lie within the last end, as nothing here checks `i`. With ends of 100 and 150,
  // position 120 finds the second extent with 30 bytes left, so reading starts 20 bytes into it.
  for (size_t i = std::ranges::upper_bound(ends_, position) - ends_.begin(); !bytes.empty(); ++i) {
    const Extent& extent = extents_[i];
    const uint64_t left = ends_[i] - position;
    const auto part = bytes.first(static_cast<size_t>(std::min<uint64_t>(left, bytes.size())));
    if (extent.address == Extent::kHole) {
      std::ranges::fill(part, 0);
    } else if (!tree_->medium().Read(extent.address + (extent.length - left), part)) {
      return false;
    }
    position += part.size();
    bytes = bytes.subspan(part.size());
  }
  return true;
}

int64_t FileHandle::Fail(FSResult error) {
  error_ = error;
  return -1;
}

}  // namespace vorx::fsdriver
