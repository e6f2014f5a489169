#include "foundation/files/split_file.h"

#include <algorithm>

#include "foundation/files/buffered_file.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/volumes.h"
#include "platform/format.h"

namespace vorx {
namespace {

// 0 when it cannot be told.
uint64_t SizeOfFirstPart(std::u16string_view base_name) {
  platform::FileFacts facts;
  platform::QueryFile(base_name, &facts);
  return facts.size;
}

uint64_t ImagePartSize(std::u16string_view base_name, bool write, std::optional<uint64_t> wanted) {
  if (!write) return SizeOfFirstPart(base_name);
  return wanted ? *wanted : DefaultPartSize(base_name);
}

}  // namespace

std::u16string SplitPartName(std::u16string_view base_name, uint32_t index) {
  return index == 0 ? std::u16string(base_name) : FormatStringW(u"%s.%03u", base_name, index);
}

uint64_t DefaultPartSize(std::u16string_view base_name) {
  uint64_t size = 0;
  GetMaxFileSize(base_name, &size);
  return size;
}

FileError ResizePart(PFile& part, uint64_t size) {
  const FileError error = part.Seek(SeekOrigin::Start, static_cast<int64_t>(size));
  return error ? error : part.SetEnd();
}

SplittedPFile::SplittedPFile(uint64_t part_size, bool writable)
    : part_size_(part_size ? part_size : platform::kUnlimitedFileSize), writable_(writable) {}

void SplittedPFile::OpenFirstPart() {
  SelectPart(0, writable_);
  is_missing_ = !part_;
}

uint32_t SplittedPFile::RoomInPart(uint32_t count) const {
  return static_cast<uint32_t>(std::min<uint64_t>(count, part_size_ - position_ % part_size_));
}

bool SplittedPFile::HasPart(uint64_t index) {
  if (part_ && index == part_index_) return true;
  return index <= UINT32_MAX && PartExists(static_cast<uint32_t>(index));
}

FileError SplittedPFile::SelectPart(uint64_t index, bool create) {
  if (part_ && index == part_index_) return kFileOk;
  if (index > UINT32_MAX) return kNoPart;
  if (const FileError error = ClosePart()) return error;
  part_index_ = static_cast<uint32_t>(index);
  part_ = GetPartFile(part_index_, create);
  return part_ ? part_->GetError() : kNoPart;
}

FileError SplittedPFile::ClosePart() {
  const std::unique_ptr<PFile> part = std::move(part_);
  return part ? KeepWriteError(part->Close()) : kFileOk;
}

// Makes the part that holds the position the current one, and moves it there.
FileError SplittedPFile::PlacePart(bool create) {
  if (const FileError error = SelectPart(IndexAt(position_), create)) return error;
  return part_->Seek(SeekOrigin::Start, static_cast<int64_t>(position_ % part_size_));
}

// A short part would shift all that follows it, so the earlier ones are filled up first.
FileError SplittedPFile::PlacePartForWriting() {
  if (IndexAt(position_) > UINT32_MAX) return kNoPart;
  for (; full_parts_ < IndexAt(position_); ++full_parts_) {
    if (const FileError error = SelectPart(full_parts_, true)) return error;
    if (const FileError error = ResizePart(*part_, part_size_)) return error;
  }
  return PlacePart(true);
}

FileError SplittedPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  *read = 0;
  if (!part_ && !HasPart(0)) return kNoPart;
  while (*read < count) {
    if (!HasPart(IndexAt(position_))) return *read > 0 ? kEndOfParts : kFileOk;
    if (const FileError error = PlacePart(false)) return error;
    const uint32_t wanted = RoomInPart(count - *read);
    uint32_t done = 0;
    const FileError error = part_->Read(static_cast<uint8_t*>(buffer) + *read, wanted, &done);
    *read += done;
    position_ += done;
    if (error || done < wanted) return error;
  }
  return kFileOk;
}

FileError SplittedPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if (!data || !written) return kFileFailed;
  *written = 0;
  if (!writable_) return platform::kErrorAccessDenied;
  if (count == 0) return kFileOk;
  return KeepWriteError(WriteParts(static_cast<const uint8_t*>(data), count, written));
}

FileError SplittedPFile::WriteParts(const uint8_t* data, uint32_t count, uint32_t* written) {
  FileError error = PlacePartForWriting();
  while (!error && *written < count) {
    const uint32_t wanted = RoomInPart(count - *written);
    uint32_t done = 0;
    error = part_->Write(data + *written, wanted, &done);
    *written += done;
    position_ += done;
    if (!error) error = done < wanted ? platform::kErrorWriteFault : PlacePartForWriting();
  }
  return error;
}

FileError SplittedPFile::GetError() {
  if (write_error_) return write_error_;
  if (part_) return part_->GetError();
  return is_missing_ ? platform::kErrorFileNotFound : kFileOk;
}

FileError SplittedPFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError SplittedPFile::Seek(SeekOrigin origin, int64_t offset) {
  if (origin == SeekOrigin::Current && offset == 0) return kFileOk;
  if (origin != SeekOrigin::Start && origin != SeekOrigin::End) return kNoPart;
  uint64_t base = 0;
  if (const FileError error = origin == SeekOrigin::End ? GetSize(&base) : kFileOk) return error;
  return MoveTo(base + static_cast<uint64_t>(offset));
}

FileError SplittedPFile::MoveTo(uint64_t position) {
  if (position > INT64_MAX) return kNoPart;
  const uint64_t index = IndexAt(position);
  if (HasPart(index)) {
    position_ = position;
    return PlacePart(false);
  }
  const bool is_end_of_last_part = index > 0 && position % part_size_ == 0 && HasPart(index - 1);
  if (!writable_ && !is_end_of_last_part) return kNoPart;
  position_ = position;
  return part_ ? kFileOk : SelectPart(0, writable_);
}

FileError SplittedPFile::Close() {
  ClosePart();
  position_ = 0;
  return write_error_;
}

FileError SplittedPFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = 0;
  for (uint32_t index = 0;; ++index) {
    const bool is_open = part_ && index == part_index_;
    const std::unique_ptr<PFile> other = is_open ? nullptr : GetPartFile(index, false);
    PFile* const part = is_open ? part_.get() : other.get();
    if (!part) return index > 0 ? kFileOk : kNoPart;
    uint64_t part_size = 0;
    if (const FileError error = other ? other->GetError() : kFileOk) return error;
    if (const FileError error = part->GetSize(&part_size)) return error;
    *size += part_size;
  }
}

FileError SplittedPFile::SetEnd() {
  if (!part_) return kNoPart;
  if (!writable_) return platform::kErrorAccessDenied;
  FileError error = PlacePartForWriting();
  if (!error) error = part_->SetEnd();
  if (error) return KeepWriteError(error);
  full_parts_ = part_index_;
  return KeepWriteError(DeletePartsFrom(part_index_ + 1));
}

FileError SplittedPFile::Delete() {
  Close();
  full_parts_ = 0;
  const FileError error = DeletePartsFrom(0);
  if (!error) write_error_ = kFileOk;
  return error;
}

FileError SplittedPFile::DeletePartsFrom(uint32_t index) {
  FileError errors = kFileOk;
  while (const std::unique_ptr<PFile> part = GetPartFile(index++, false)) errors |= part->Delete();
  return errors;
}

FileError SplittedPFile::KeepWriteError(FileError error) {
  if (!write_error_) write_error_ = error;
  return error;
}

CSplittedImageFile::CSplittedImageFile(std::u16string_view base_name, bool write,
                                       std::optional<uint64_t> part_size)
    : SplittedPFile(ImagePartSize(base_name, write, part_size), write), base_name_(base_name) {
  OpenFirstPart();
}

std::unique_ptr<PFile> CSplittedImageFile::GetPartFile(uint32_t index, bool create) {
  if (!create && !PartExists(index)) return nullptr;
  return std::make_unique<CWinPFile>(SplitPartName(base_name_, index),
                                     writable() ? FileMode::ReadWrite : FileMode::Read);
}

bool CSplittedImageFile::PartExists(uint32_t index) {
  return PathExists(SplitPartName(base_name_, index));
}

}  // namespace vorx
