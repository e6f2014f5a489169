#include "fsaccess/blockaccess/image_block_writer.h"

#include <algorithm>

namespace vorx {
namespace {

constexpr uint32_t kImageBlockSize = 512;
constexpr uint64_t kFloppySize = 2880 * kImageBlockSize;
constexpr uint32_t kLargestTransfer = 1 << 30;  // a file counts bytes in 32 bits

uint64_t SizeOf(PFile* file) {
  const int64_t size = file ? file->GetLength() : -1;
  return size >= 0 ? size : kFloppySize;
}

}  // namespace

CImageFileSystemBlockWriter::CImageFileSystemBlockWriter(std::unique_ptr<PFile> file, bool writable)
    : file_(std::move(file)),
      writable_(writable),
      size_(SizeOf(file_.get())),
      track_{.block_count = size_ / kImageBlockSize, .block_size = kImageBlockSize} {}

FSResult CImageFileSystemBlockWriter::Write(const void* data, uint64_t first, uint64_t count,
                                            uint64_t* done) {
  *done = 0;
  if (!writable_) return FSResult::NotSupported;
  return CFileSystemBlockReaderCache::Write(data, first, count, done);
}

FSResult CImageFileSystemBlockWriter::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                                  uint64_t* done) {
  *done = 0;
  if (!writable_) return FSResult::NotSupported;
  return CFileSystemBlockReaderCache::WriteDirect(data, first, count, done);
}

FSResult CImageFileSystemBlockWriter::SetBlockSize(uint16_t size) {
  if (size == 0) return FSResult::NoDevice;
  if (const FSResult result = InitCache(); result != FSResult::Ok) return result;
  track_.block_size = size;
  track_.block_count = size_ / size;
  return FSResult::Ok;
}

bool CImageFileSystemBlockWriter::SeekForTransfer(const void* buffer, int64_t offset, uint32_t size,
                                                  uint32_t* done) {
  *done = 0;
  return buffer && size > 0 && file_ && file_->Seek(SeekOrigin::Start, offset) == kFileOk;
}

bool CImageFileSystemBlockWriter::ReadBytes(void* buffer, int64_t offset, uint32_t size,
                                            uint32_t* done) {
  return SeekForTransfer(buffer, offset, size, done) &&
         file_->Read(buffer, size, done) == kFileOk && *done == size;
}

bool CImageFileSystemBlockWriter::WriteBytes(const void* data, int64_t offset, uint32_t size,
                                             uint32_t* done) {
  return SeekForTransfer(data, offset, size, done) && file_->Write(data, size, done) == kFileOk &&
         *done == size;
}

template <typename Byte, typename Move>
bool CImageFileSystemBlockWriter::Transfer(Byte* buffer, uint64_t first, uint64_t count,
                                           uint64_t* done, Move move) {
  const uint32_t block_size = track_.block_size;
  const uint64_t addressable = INT64_MAX / block_size;
  if (!buffer || count == 0 || first > addressable || count > addressable - first) return false;
  while (*done < count) {
    const uint64_t piece = std::min<uint64_t>(count - *done, kLargestTransfer / block_size);
    uint32_t moved = 0;
    const bool whole = (this->*move)(buffer + BytesOf(*done, block_size),
                                     (first + *done) * block_size, piece * block_size, &moved);
    *done += moved / block_size;
    if (!whole) return false;
  }
  return true;
}

FSResult CImageFileSystemBlockWriter::ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count,
                                              uint64_t* done) {
  const bool read = Transfer(buffer, first, count, done, &CImageFileSystemBlockWriter::ReadBytes);
  return read ? FSResult::Ok : FSResult::ReadFailed;
}

FSResult CImageFileSystemBlockWriter::WriteRaw(const uint8_t* data, uint64_t first, uint64_t count,
                                               uint64_t* done) {
  const bool written = Transfer(data, first, count, done, &CImageFileSystemBlockWriter::WriteBytes);
  return written ? FSResult::Ok : FSResult::WriteFailed;
}

}  // namespace vorx
