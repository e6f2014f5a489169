/*
 * Serves a VOB with its navigation packs patched on the way through, leaving the inner file as it
 * is. Read() splits a request into chunks, ReadChunk() cuts them at the borders of the window, and
 * ReadSectors() fetches whole sectors and runs the patch over them. The position is kept here, and
 * the inner file is sought anew for each chunk.
 */
#include "dvdvideo/dual/nav_pack_file.h"

#include <algorithm>
#include <cstring>

namespace vorx {

NavPackFile::NavPackFile(std::unique_ptr<PFile> inner, const Window& window,
                         uint32_t elapsed_at_break, uint32_t break_sector, const Split& split)
    : inner_(std::move(inner)),
      window_(window),
      elapsed_at_break_(elapsed_at_break),
      break_sector_(break_sector) {
  // A file that does not hold the pack at the break must still know which cells moved up.
  if (split.vob_id != 0) patch_.Seed(split.vob_id, split.new_cell_id);
}

FileError NavPackFile::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return kFileFailed;
}

bool NavPackFile::InWindow(int64_t sector) const {
  return window_.cell_id != NavPackPatch::kNoNewCell && window_.first <= sector &&
         sector <= window_.last;
}

// On an error, the count and the position still cover the chunks that were delivered before it.
FileError NavPackFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  *read = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    uint32_t got = 0;
    if (const FileError error = ReadChunk(bytes, count, got); error != kFileOk) return error;
    if (got == 0) break;  // the end of the file
    *read += got;
    bytes += got;
    position_ += got;
    count -= got;
  }
  return kFileOk;
}

FileError NavPackFile::ReadChunk(uint8_t* buffer, uint32_t count, uint32_t& got) {
  constexpr int64_t kSector = dvd::kSectorSize;
  const int64_t sector = position_ / kSector;
  const auto offset = static_cast<uint32_t>(position_ % kSector);
  const bool in_window = InWindow(sector);
  got = 0;
  // Part of a sector: patch it whole, hand out what was asked.
  if (offset != 0 || count < kSector) {
    // With 2048-byte sectors, 3000 bytes from position 5000 start 904 bytes into sector 2: this
    // hands out 1144 bytes, and the next round takes the other 1856 from sector 3.
    uint32_t bytes = 0;
    const FileError error = ReadSectors(scratch_.data(), sector, 1, in_window, bytes);
    if (error != kFileOk || bytes <= offset) return error;
    got = std::min(count, bytes - offset);
    std::memcpy(buffer, scratch_.data() + offset, got);
    return kFileOk;
  }
  // One chunk gets one cell id, so it must not straddle a border of the window. With a window of
  // 100 to 149, 64 sectors from sector 90 are read as 10, 50 and 4.
  int64_t chunk = count;
  if (position_ < window_.first * kSector)
    chunk = std::min(chunk, window_.first * kSector - position_);
  int64_t sectors = chunk / kSector;
  if (in_window) sectors = std::min<int64_t>(sectors, window_.last - sector + 1);
  return ReadSectors(buffer, sector, static_cast<uint32_t>(sectors), in_window, got);
}

FileError NavPackFile::ReadSectors(uint8_t* buffer, int64_t sector, uint32_t count, bool in_window,
                                   uint32_t& bytes) {
  bytes = 0;
  if (const FileError error = inner_->Seek(SeekOrigin::Start, sector * dvd::kSectorSize);
      error != kFileOk) {
    return error;
  }
  const uint32_t wanted = count * dvd::kSectorSize;
  while (bytes < wanted) {
    uint32_t read = 0;
    if (const FileError error = inner_->Read(buffer + bytes, wanted - bytes, &read);
        error != kFileOk) {
      return error;
    }
    if (read == 0) break;
    bytes += read;
  }
  // A partial sector at the end of the file passes unpatched. Base and address shift keep their
  // defaults, since no pack has moved here.
  patch_.Patch(buffer, bytes / dvd::kSectorSize,
               {.sector = break_sector_,
                .elapsed = elapsed_at_break_,
                .cell_id = in_window ? window_.cell_id : NavPackPatch::kNoNewCell});
  return kFileOk;
}

FileError NavPackFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = static_cast<uint64_t>(position_);
  return kFileOk;
}

FileError NavPackFile::Seek(SeekOrigin origin, int64_t offset) {
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: position_ = offset; return kFileOk;
    case SeekOrigin::End: {
      uint64_t size = 0;
      if (const FileError error = inner_->GetSize(&size); error != kFileOk) return error;
      // Unlike in IfoImageFile, -2048 leads to the last 2048 bytes, and the target is not checked
      // against the size.
      position_ = static_cast<int64_t>(size) + offset;
      return kFileOk;
    }
    case SeekOrigin::Current: position_ += offset; return kFileOk;
  }
  return kFileFailed;
}

}  // namespace vorx
