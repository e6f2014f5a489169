/*
 * Forwards calls to the inner file and corrects positions, seeks and sizes for the hidden parts.
 * The inner file keeps the only position, so whoever moves it moves the view as well. Making a
 * view seeks nowhere: seek to its start before the first read. Without an inner file the calls
 * answer kFileFailed or an empty value.
 */
#include "foundation/files/fake_pfile.h"

#include <algorithm>

namespace vorx {

std::unique_ptr<PFile> FakePFile::Clone() { return inner_ ? inner_->Clone() : nullptr; }

FileError FakePFile::Write(const void* data, uint32_t count, uint32_t* written) {
  return inner_ ? inner_->Write(data, count, written) : kFileFailed;
}

FileError FakePFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  return inner_ ? inner_->Read(buffer, count, read) : kFileFailed;
}

FileError FakePFile::GetError() { return inner_ ? inner_->GetError() : kFileFailed; }

FileError FakePFile::Close() { return inner_ ? inner_->Close() : kFileFailed; }

const char16_t* FakePFile::GetFileName() { return inner_ ? inner_->GetFileName() : u""; }

FileError FakePFile::SetEnd() { return inner_ ? inner_->SetEnd() : kFileFailed; }

FileError FakePFile::GetPosition(uint64_t* position) {
  if (!inner_ || !position) return kFileFailed;
  const FileError error = inner_->GetPosition(position);
  // Before the view's start the answer is 0, where a plain subtraction would wrap: inner position
  // 4 with 10 leading bytes gives 0.
  if (error == kFileOk) *position -= std::min(*position, leading_);
  return error;
}

// Seeks the inner file first, then shifts by the hidden part: with 10 leading bytes, offset 5 from
// the start ends at inner position 15. Relative moves need no shift.
FileError FakePFile::Seek(SeekOrigin origin, int64_t offset) {
  if (!inner_) return kFileFailed;
  const FileError error = inner_->Seek(origin, offset);
  if (error != kFileOk) return error;
  if (origin == SeekOrigin::Start) {
    return inner_->Seek(SeekOrigin::Current, static_cast<int64_t>(leading_));
  }
  if (origin == SeekOrigin::End) {
    return inner_->Seek(SeekOrigin::Current, -static_cast<int64_t>(trailing_));
  }
  return kFileOk;
}

FileError FakePFile::GetSize(uint64_t* size) {
  if (!inner_ || !size) return kFileFailed;
  const FileError error = inner_->GetSize(size);
  // 100 bytes with 10 leading and 20 trailing give 70.
  if (error == kFileOk) *size -= std::min(*size, leading_ + trailing_);
  return error;
}

PFileLocation FakePFile::GetDriveLocation() {
  return inner_ ? inner_->GetDriveLocation() : PFileLocation{};
}

}  // namespace vorx
