/*
 * Copies a whole file into a zeroed buffer, where its tables can be patched through image() and
 * read back. The buffer holds the file's bytes, then optional extra room that counts as file
 * content, then slack that Read() does not serve. A failed load sets failed_, and Read() then
 * refuses.
 */
#include "dvdvideo/dual/ifo_image_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorx {

IfoImageFile::IfoImageFile(std::unique_ptr<PFile> inner, bool with_extra)
    : inner_(std::move(inner)) {
  LoadInner(with_extra);
}

void IfoImageFile::LoadInner(bool with_extra) {
  uint64_t size = 0;
  // The size and its slack are counted in 64 bits: a file near 4 GiB is no information file.
  if (!inner_ || inner_->GetSize(&size) != kFileOk ||
      size + kSlackBytes + kExtraBytes > UINT32_MAX) {
    failed_ = true;
    return;
  }
  try {
    // With extra room, a 20480-byte file takes 20480 + 6144 + 4096 = 30720 bytes here, and size_
    // becomes 24576.
    image_.assign(size + kSlackBytes + (with_extra ? kExtraBytes : 0), 0);
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return;
  }
  uint32_t read = 0;
  const auto wanted = static_cast<uint32_t>(size);
  if (wanted > 0 && (inner_->Read(image_.data(), wanted, &read) != kFileOk || read != wanted)) {
    failed_ = true;
  }
  size_ = wanted + (with_extra ? kExtraBytes : 0);
}

void IfoImageFile::Grow(uint32_t bytes) {
  image_.resize(image_.size() + bytes, 0);
  // The old slack turns into file content, so it is zeroed along with the new bytes. The resize
  // may have moved the buffer: take image() again afterwards.
  std::fill(image_.begin() + size_, image_.end(), 0);
  size_ += bytes;
  position_ = 0;
}

// Loads the inner file anew, so the copy has neither the patches made here nor the extra room.
std::unique_ptr<PFile> IfoImageFile::Clone() {
  std::unique_ptr<PFile> inner = inner_ ? inner_->Clone() : nullptr;
  return std::make_unique<IfoImageFile>(std::move(inner), false);
}

FileError IfoImageFile::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return kNothingRead;
}

FileError IfoImageFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (failed_ || !buffer || !read) return kNothingRead;
  const uint32_t n = std::min(count, size_ - position_);
  if (n > 0) std::memcpy(buffer, image_.data() + position_, n);
  position_ += n;
  *read = n;
  return n == 0 ? kNothingRead : kFileOk;
}

FileError IfoImageFile::GetError() {
  if (failed_) return kNothingRead;
  return inner_ ? inner_->GetError() : kFileOk;
}

FileError IfoImageFile::GetPosition(uint64_t* position) {
  if (failed_ || !position) return kNothingRead;
  *position = position_;
  return kFileOk;
}

// From the end, offset 1 leads to the last byte; 0 is refused, as is any target not below size_.
FileError IfoImageFile::Seek(SeekOrigin origin, int64_t offset) {
  const auto low = static_cast<uint32_t>(offset);
  uint64_t target = 0;
  switch (origin) {
    case SeekOrigin::Start: target = low; break;
    case SeekOrigin::End: target = uint64_t{size_} - low; break;
    // Wrapping at 32 bits makes negative offsets work: position 100 and offset -20 give 80.
    case SeekOrigin::Current: target = static_cast<uint32_t>(position_ + low); break;
    default: return kNothingRead;
  }
  // A target below the start wraps to far beyond the end.
  if (target >= size_) return kNothingRead;
  position_ = static_cast<uint32_t>(target);
  return kFileOk;
}

FileError IfoImageFile::Close() {
  if (inner_) inner_->Close();
  return kFileOk;
}

const char16_t* IfoImageFile::GetFileName() { return inner_ ? inner_->GetFileName() : u"?"; }

FileError IfoImageFile::GetSize(uint64_t* size) {
  if (size) *size = size_;
  return kFileOk;
}

}  // namespace vorx
