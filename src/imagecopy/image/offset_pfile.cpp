/*
 * Presents a byte range of an inner file as a file of its own, by adding start_ to a position that
 * the window keeps for itself. Reads and writes seek the inner file first and then move position_,
 * so windows that share one inner file do not depend on where another one left it. Without an
 * inner file, the calls that need one return kFileFailed, while size and position are still
 * answered from the window's own fields.
 */
#include "imagecopy/image/offset_pfile.h"

#include <algorithm>
#include <cstring>

namespace vorx {

COffsetPFile::COffsetPFile(PFile* inner, uint64_t start, uint64_t length, bool owns_inner)
    : inner_(inner), start_(start), length_(length), owns_inner_(owns_inner) {}

COffsetPFile::~COffsetPFile() {
  if (owns_inner_) delete inner_;
}

// The copy starts at position 0, wherever this window stands, and the inner file has to outlive
// it.
std::unique_ptr<PFile> COffsetPFile::Clone() {
  return std::make_unique<COffsetPFile>(inner_, start_, length_);
}

FileError COffsetPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  *written = 0;
  if (!inner_) return kFileFailed;
  if (const FileError error = inner_->Seek(SeekOrigin::Start, int64_t(start_ + position_));
      error != kFileOk)
    return error;
  const FileError error = inner_->Write(data, count, written);
  if (error == kFileOk) position_ += count;
  return error;
}

FileError COffsetPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  *read = 0;
  if (!inner_) return kFileFailed;
  // For a window of 1000 bytes at position 900, a request for 300 gives n = 100. The position then
  // becomes 1200, so the next read has n = 0 and leaves the inner file alone.
  const uint64_t n = position_ < length_ ? std::min<uint64_t>(count, length_ - position_) : 0;
  if (n > 0) {
    if (const FileError error = inner_->Seek(SeekOrigin::Start, int64_t(start_ + position_));
        error != kFileOk)
      return error;
    if (const FileError error = inner_->Read(buffer, static_cast<uint32_t>(n), read);
        error != kFileOk)
      return error;
  }
  // Starts behind the bytes really delivered, so a short read of the inner file is filled up with
  // zeros too.
  std::memset(static_cast<uint8_t*>(buffer) + *read, 0, count - *read);
  position_ += count;
  return kFileOk;
}

FileError COffsetPFile::GetError() { return inner_ ? inner_->GetError() : kFileFailed; }

FileError COffsetPFile::GetPosition(uint64_t* position) {
  *position = position_;
  return kFileOk;
}

FileError COffsetPFile::Seek(SeekOrigin origin, int64_t offset) {
  int64_t target = 0;
  const auto length = static_cast<int64_t>(length_);
  switch (origin) {
    case SeekOrigin::None: target = 0; break;
    case SeekOrigin::Start: target = offset; break;
    // In a window of 1000 bytes, an offset of 100 from the end leads to 900. A negative offset
    // would pass the end and is refused below.
    case SeekOrigin::End: target = length - offset; break;
    case SeekOrigin::Current: target = static_cast<int64_t>(position_) + offset; break;
    default: return kFileFailed;
  }
  if (target < 0 || target > length) return kFileFailed;
  position_ = static_cast<uint64_t>(target);
  return inner_ ? inner_->Seek(SeekOrigin::Start, int64_t(start_ + position_)) : kFileFailed;
}

FileError COffsetPFile::Close() {
  position_ = 0;
  return inner_ ? inner_->Close() : kFileFailed;
}

const char16_t* COffsetPFile::GetFileName() { return inner_ ? inner_->GetFileName() : u"unknown"; }

FileError COffsetPFile::GetSize(uint64_t* size) {
  *size = length_;
  return kFileOk;
}

FileError COffsetPFile::SetEnd() { return inner_ ? inner_->SetEnd() : kFileFailed; }

FileError COffsetPFile::Delete() { return inner_ && owns_inner_ ? inner_->Delete() : kFileFailed; }

PFileLocation COffsetPFile::GetDriveLocation() {
  return inner_ ? inner_->GetDriveLocation() : PFileLocation{};
}

void COffsetPFile::SetWindow(uint64_t start, uint64_t length) {
  start_ = start;
  length_ = length;
}

}  // namespace vorx
