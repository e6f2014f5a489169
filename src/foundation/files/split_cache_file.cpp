#include "foundation/files/split_cache_file.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/file_settings.h"
#include "foundation/files/split_file.h"
#include "foundation/paths/file_system.h"

namespace vorx {
namespace {

constexpr uint32_t kTransferLimit = 0x40000;

}  // namespace

CSplittedCachePFile::CSplittedCachePFile(std::u16string_view base_name, bool write,
                                         std::optional<uint64_t> part_size)
    : base_name_(base_name), writable_(write) {
  error_ = OpenNextPart();
  if (error_) return;
  uint64_t size = 0;
  if (write) {
    size = part_size ? *part_size : DefaultPartSize(base_name);
  } else {
    error_ = parts_[0]->GetSize(&size);
    if (!error_ && size > 0) error_ = OpenExistingParts();
  }
  if (size > 0) part_size_ = size;
}

FileError CSplittedCachePFile::OpenExistingParts() {
  while (PathExists(SplitPartName(base_name_, static_cast<uint32_t>(parts_.size())))) {
    if (const FileError error = OpenNextPart()) return error;
  }
  return kFileOk;
}

FileError CSplittedCachePFile::OpenNextPart() {
  OpenMode mode = writable_ ? OpenMode::ReadWrite : OpenMode::Read;
  if (IsUnbuffered(UnbufferedUse::CacheFiles)) mode |= OpenMode::Unbuffered;
  auto part = std::make_unique<CPortableFile>(
      SplitPartName(base_name_, static_cast<uint32_t>(parts_.size())), mode);
  if (const FileError error = part->Open()) return error;
  parts_.push_back(std::move(part));
  return kFileOk;
}

// Every part but the last is full, and a new one starts empty whatever had its name.
FileError CSplittedCachePFile::GrowToPart(uint64_t index) {
  while (parts_.size() <= index) {
    FileError error = parts_.empty() ? kFileOk : ResizePart(*parts_.back(), part_size_);
    if (!error) error = OpenNextPart();
    if (!error) error = ResizePart(*parts_.back(), 0);
    if (error) return error;
  }
  return kFileOk;
}

uint32_t CSplittedCachePFile::TransferSize(uint32_t count) const {
  const uint64_t room = part_size_ - OffsetInPart();
  return static_cast<uint32_t>(std::min<uint64_t>({count, room, kTransferLimit}));
}

FileError CSplittedCachePFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  auto* const bytes = static_cast<uint8_t*>(buffer);
  FileError error = parts_.empty() ? error_ : kFileOk;
  for (*read = 0; !error && *read < count && PartIndex() < parts_.size();) {
    uint32_t done = 0;
    error = ReadSome(bytes + *read, TransferSize(count - *read), &done);
    *read += done;
    position_ += done;
    if (done == 0) break;
  }
  std::memset(bytes + *read, 0, count - *read);
  return error;
}

FileError CSplittedCachePFile::ReadSome(uint8_t* buffer, uint32_t count, uint32_t* done) {
  PFile& part = *parts_[static_cast<size_t>(PartIndex())];
  const FileError error = part.Seek(SeekOrigin::Start, OffsetInPart());
  return error ? error : part.Read(buffer, count, done);
}

FileError CSplittedCachePFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if (!data || !written || !writable_) return kFileFailed;
  FileError error = parts_.empty() ? error_ : kFileOk;
  for (*written = 0; !error && *written < count;) {
    uint32_t done = 0;
    error = WriteSome(static_cast<const uint8_t*>(data) + *written, TransferSize(count - *written),
                      &done);
    *written += done;
    position_ += done;
  }
  return KeepWriteError(error);
}

FileError CSplittedCachePFile::WriteSome(const uint8_t* data, uint32_t count, uint32_t* done) {
  if (const FileError error = GrowToPart(PartIndex())) return error;
  PFile& part = *parts_[static_cast<size_t>(PartIndex())];
  const FileError error = part.Seek(SeekOrigin::Start, OffsetInPart());
  return error ? error : part.Write(data, count, done);
}

FileError CSplittedCachePFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CSplittedCachePFile::Seek(SeekOrigin origin, int64_t offset) {
  uint64_t base = 0;
  if (origin == SeekOrigin::Current) {
    base = position_;
  } else if (origin == SeekOrigin::End) {
    if (const FileError error = GetSize(&base)) return error;
  } else if (origin != SeekOrigin::Start) {
    return kFileFailed;
  }
  const uint64_t target = base + static_cast<uint64_t>(offset);
  if (target > INT64_MAX) return kFileFailed;
  position_ = target;
  return kFileOk;
}

FileError CSplittedCachePFile::Close() {
  for (const auto& part : parts_) KeepWriteError(part->Close());
  return writable_ ? error_ : kFileOk;
}

FileError CSplittedCachePFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = 0;
  for (const auto& part : parts_) {
    uint64_t part_size = 0;
    if (const FileError error = part->GetSize(&part_size)) return error;
    *size += part_size;
  }
  return parts_.empty() ? error_ : kFileOk;
}

FileError CSplittedCachePFile::SetEnd() {
  if (!writable_) return kFileFailed;
  if (parts_.empty() && error_) return error_;
  const uint64_t last = position_ == 0 ? 0 : (position_ - 1) / part_size_;
  if (const FileError error = GrowToPart(last)) return KeepWriteError(error);
  const auto index = static_cast<size_t>(last);
  const FileError error = ResizePart(*parts_[index], position_ - last * part_size_);
  return KeepWriteError(error ? error : DeletePartsFrom(index + 1));
}

FileError CSplittedCachePFile::Delete() {
  position_ = 0;
  return error_ = DeletePartsFrom(0);
}

FileError CSplittedCachePFile::DeletePartsFrom(size_t index) {
  FileError first_error = kFileOk;
  for (size_t i = index; i < parts_.size(); ++i) {
    const FileError error = parts_[i]->Delete();
    if (!first_error) first_error = error;
  }
  parts_.resize(index);
  return first_error;
}

FileError CSplittedCachePFile::KeepWriteError(FileError error) {
  if (!error_) error_ = error;
  return error;
}

}  // namespace vorx
