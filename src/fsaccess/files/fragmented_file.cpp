#include "fsaccess/files/fragmented_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vorx {

bool CDriveBlockReader::Read(void* buffer, uint32_t first_block, uint32_t count) {
  return driver_.ReadSectors(buffer, static_cast<int32_t>(first_block), count) == DriveError::Ok;
}

CFragmentedReadOnlyPFile::CFragmentedReadOnlyPFile(IBlockReader& reader, std::u16string name,
                                                   std::vector<FileFragment> fragments)
    : reader_(reader),
      name_(std::move(name)),
      fragments_(std::move(fragments)),
      size_(std::accumulate(fragments_.begin(), fragments_.end(), uint64_t{0},
                            [](uint64_t sum, const FileFragment& f) { return sum + f.length; })) {}

std::unique_ptr<PFile> CFragmentedReadOnlyPFile::Clone() {
  return std::make_unique<CFragmentedReadOnlyPFile>(reader_, name_, fragments_);
}

FileError CFragmentedReadOnlyPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (count == 0) return kFileOk;
  if (!buffer || !read) return kFileFailed;
  auto* out = static_cast<uint8_t*>(buffer);
  while (*read < count) {
    const int64_t piece = ReadPiece(out + *read, count - *read);
    if (piece <= 0) return kFileFailed;
    *read += static_cast<uint32_t>(piece);
  }
  return kFileOk;
}

int64_t CFragmentedReadOnlyPFile::ReadPiece(uint8_t* buffer, uint64_t wanted) {
  if (fragment_ >= fragments_.size()) return 0;
  const FileFragment& fragment = fragments_[fragment_];
  wanted = std::min(wanted, fragment.length - offset_);
  if (wanted == 0) return 0;
  const auto block = static_cast<uint32_t>(fragment.first_block + offset_ / kBlockSize);
  // A position and its offset in its fragment lie alike in their block: fragments hold whole
  // blocks but the last.
  const uint64_t in_block = (fragment_start_ + offset_) % kBlockSize;
  uint64_t taken = 0;
  if (in_block == 0 && wanted >= kBlockSize) {
    const auto blocks =
        static_cast<uint32_t>(std::min<uint64_t>(wanted / kBlockSize, kMostBlocksPerRead));
    if (!reader_.Read(buffer, block, blocks)) return -1;
    taken = uint64_t{blocks} * kBlockSize;
  } else {
    scratch_.resize(kBlockSize);
    if (!reader_.Read(scratch_.data(), block, 1)) return -1;
    taken = std::min(kBlockSize - in_block, wanted);
    std::memcpy(buffer, scratch_.data() + in_block, taken);
  }
  MoveTo(fragment_start_ + offset_ + taken);
  return static_cast<int64_t>(taken);
}

// Walks the fragments from the current one, either way.
bool CFragmentedReadOnlyPFile::MoveTo(uint64_t target) {
  if (target > size_) return false;
  while (fragment_ > 0 && target < fragment_start_) {
    --fragment_;
    fragment_start_ -= fragments_[fragment_].length;
  }
  while (fragment_ < fragments_.size() &&
         target - fragment_start_ >= fragments_[fragment_].length &&
         fragment_ + 1 < fragments_.size()) {
    fragment_start_ += fragments_[fragment_].length;
    ++fragment_;
  }
  offset_ = target - fragment_start_;
  return true;
}

FileError CFragmentedReadOnlyPFile::GetError() {
  const bool inside = fragment_ < fragments_.size() && offset_ < fragments_[fragment_].length;
  return inside ? kFileOk : kFileFailed;
}

FileError CFragmentedReadOnlyPFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = fragment_start_ + offset_;
  return kFileOk;
}

FileError CFragmentedReadOnlyPFile::Seek(SeekOrigin origin, int64_t offset) {
  const auto here = static_cast<int64_t>(fragment_start_ + offset_);
  int64_t target = 0;
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: target = offset; break;
    case SeekOrigin::End: target = static_cast<int64_t>(size_) - offset; break;
    case SeekOrigin::Current: target = here + offset; break;
    default: return kFileFailed;
  }
  if (target < 0) return kFileFailed;
  return MoveTo(static_cast<uint64_t>(target)) ? kFileOk : kFileFailed;
}

FileError CFragmentedReadOnlyPFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = size_;
  return kFileOk;
}

}  // namespace vorx
