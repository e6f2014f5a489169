/*
 * Presents several files as one by sending each part of a request to the file mapped at that
 * offset. Reads and writes share Transfer(), which walks the ranges from position_, seeks the
 * mapped file and stops at a hole, an error or a short transfer. Only the map and the position
 * belong to this object; copies share the mapped files and their state.
 */
#include "foundation/files/composed_file.h"

#include <algorithm>

namespace vorx {

FileError ComposedPFile::InsertFile(PFile* file, int64_t start, int64_t length) {
  if (!file) return kFileFailed;
  // The size is taken once, so bytes the file gains later are not mapped.
  if (length == 0) {
    uint64_t size = 0;
    if (const FileError error = file->GetSize(&size)) return error;
    length = static_cast<int64_t>(size);
  }
  // start is known not to be negative when INT64_MAX - start is formed, so neither that nor the
  // later sum overflows.
  if (start < 0 || length < 0 || length > INT64_MAX - start) return kFileFailed;
  ranges_.Insert({start, start + length}, file);
  return kFileOk;
}

FileError ComposedPFile::AppendFile(PFile* file, int64_t length) {
  return InsertFile(file, ranges_.limit(), length);
}

std::unique_ptr<PFile> ComposedPFile::Clone() { return std::make_unique<ComposedPFile>(*this); }

Range ComposedPFile::Request(uint32_t count) const {
  // Clamps before adding so that the end cannot overflow: ten bytes below INT64_MAX, a count of
  // 100 gives a range of ten bytes.
  return {position_, std::min<int64_t>(position_, INT64_MAX - count) + count};
}

// `move` (file, bytes done so far, count, out count moved) reads or writes one part.
template <typename Move>
FileError ComposedPFile::Transfer(uint32_t count, uint32_t* done, Move move) {
  *done = 0;
  const Range request = Request(count);
  while (position_ < request.end) {
    const auto entry = ranges_.FirstEndingAfter(position_);
    if (entry == ranges_.end() || entry->first.start > position_) break;
    const auto& [range, source] = *entry;
    // A read of 50 at 80 over [0, 100) and [100, 200) takes 20 bytes here, then 30 in the next
    // turn.
    const auto wanted = static_cast<uint32_t>(std::min(range.end, request.end) - position_);
    uint32_t moved = 0;
    // A file may be mapped twice or shared with a copy, so its own position is set anew for each
    // part.
    FileError error = source.file->Seek(SeekOrigin::Start, position_ - source.origin);
    if (!error) error = move(*source.file, *done, wanted, &moved);
    moved = std::min(moved, wanted);
    *done += moved;
    // Advances before the error check, so that what moved ahead of a failure is still counted.
    position_ += moved;
    if (error || moved < wanted) return error;
  }
  return kFileOk;
}

FileError ComposedPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  return Transfer(count, read, [&](PFile& file, uint32_t done, uint32_t part, uint32_t* moved) {
    return file.Read(static_cast<uint8_t*>(buffer) + done, part, moved);
  });
}

FileError ComposedPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if (!data || !written) return kFileFailed;
  const auto first = ranges_.FirstEndingAfter(position_);
  // Worked out before Transfer() moves position_. With one range [100, 200), 50 bytes at 20 touch
  // nothing and succeed with 0 written, while 50 at 80 reach into the range and fail.
  const bool in_hole = first == ranges_.end() || first->first.Intersection(Request(count)).empty();
  const FileError error =
      Transfer(count, written, [&](PFile& file, uint32_t done, uint32_t part, uint32_t* moved) {
        return file.Write(static_cast<const uint8_t*>(data) + done, part, moved);
      });
  if (error) return error;
  return in_hole || *written == count ? kFileOk : kFileFailed;
}

FileError ComposedPFile::GetError() {
  for (const auto& [range, source] : ranges_) {
    if (const FileError error = source.file->GetError()) return error;
  }
  return kFileOk;
}

FileError ComposedPFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = static_cast<uint64_t>(position_);
  return kFileOk;
}

FileError ComposedPFile::Seek(SeekOrigin origin, int64_t offset) {
  // Unsigned, so that absurd offsets wrap instead of overflowing.
  const auto distance = static_cast<uint64_t>(offset);
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    // Any offset is accepted, even a negative one; a transfer there finds a hole.
    case SeekOrigin::Start: position_ = offset; return kFileOk;
    case SeekOrigin::Current:
      position_ = static_cast<int64_t>(position_ + distance);
      return kFileOk;
    case SeekOrigin::End:
      if (ranges_.empty()) return kFileFailed;
      position_ = static_cast<int64_t>(ranges_.limit() - distance);
      return kFileOk;
  }
  return kFileFailed;
}

FileError ComposedPFile::Close() {
  for (const auto& [range, source] : ranges_) {
    if (const FileError error = source.file->Close()) return error;
  }
  return kFileOk;
}

FileError ComposedPFile::GetSize(uint64_t* size) {
  if (!size || ranges_.empty()) return kFileFailed;
  *size = static_cast<uint64_t>(ranges_.limit());
  return kFileOk;
}

FileError ComposedPFile::SetEnd() {
  if (ranges_.empty()) return kFileFailed;
  ranges_.Erase({position_, ranges_.limit()});
  return kFileOk;
}

}  // namespace vorx
