/*
 * Moves bytes between the caller and a handle that bypasses the system's cache, which deals only
 * in whole sectors. Read() and Write() open the file if needed, then loop over ReadSome() or
 * WriteSome(), which pass large aligned blocks straight through and send the rest through one
 * staging window. A dirty window must be flushed before it moves, since its start says where the
 * staged bytes belong. The size the caller sees and the padded size on the disk are tracked apart,
 * and Close() brings them together by reopening the file and setting its length.
 */
#include "foundation/files/unbuffered_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/files/file_error.h"
#include "foundation/files/file_settings.h"
#include "platform/volume.h"

namespace vorx {
namespace {

constexpr uint32_t kTransferSize = SectorBufferPool::kTransferSize;
constexpr uint32_t kDefaultSectorSize = 512;

uint32_t AtMost(uint32_t limit, uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(limit, value));
}

}  // namespace

UnbufferedFile::UnbufferedFile(std::u16string_view path, FileMode mode, ExistingFile existing,
                               FileReporting reporting, SectorBufferPool& pool)
    : DiskFile(path, mode, existing, reporting), pool_(pool) {
  // RoundDown() divides by the sector size, so an unknown or zero size must not get through. An
  // odd or oversized one is replaced as well.
  if (Record(platform::QuerySectorSize(path, &sector_size_)) ||
      !std::has_single_bit(sector_size_) || sector_size_ > SectorBufferPool::kMaxSectorSize) {
    sector_size_ = kDefaultSectorSize;
  }
  EnsureOpen();
}

// By now the override of IsCached() is gone, so Close() and Flush() must not ask for it.
// EndTransfer() does, and cannot be used here.
UnbufferedFile::~UnbufferedFile() { UnbufferedFile::Close(); }

platform::SystemError UnbufferedFile::OpenHandle(platform::FileOptions options) {
  const bool only_reads = mode() == FileMode::Read;
  // A write that covers part of a sector has to read the rest of it back first, so even a file
  // opened for writing needs read access.
  if (!only_reads) options.access = platform::FileAccess::ReadWrite;  // to complete sectors
  options.pattern =
      only_reads ? platform::AccessPattern::Sequential : platform::AccessPattern::Random;
  options.unbuffered = true;
  platform::SystemError error = file_.Open(path_, options);
  if (!error) error = file_.GetSize(&disk_size_);
  if (error) file_.Close();
  // The two sizes start out equal. They part when bytes are staged, or when a padded last sector
  // is written.
  size_ = disk_size_;
  return error;
}

platform::SystemError UnbufferedFile::SizeOfOpenFile(uint64_t* size) {
  *size = size_;
  return platform::kSuccess;
}

FileError UnbufferedFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if ((mode() != FileMode::Read && mode() != FileMode::ReadWrite) || !buffer || !read) {
    return kFileFailed;
  }
  auto* const bytes = static_cast<uint8_t*>(buffer);
  FileError error = EnsureOpen();
  // Comes after EnsureOpen(), because opening sets size_. The inner min() keeps the unsigned
  // subtraction from wrapping: with size 100, position 60 leaves 40 bytes and position 150 leaves
  // 0, which is a successful read of nothing.
  const uint32_t wanted = AtMost(count, size_ - std::min(size_, position_));
  for (*read = 0; !error && *read < wanted;) {
    uint32_t done = 0;
    error = ReadSome(bytes + *read, wanted - *read, &done);
    *read += done;
    position_ += done;
  }
  std::memset(bytes + *read, 0, count - *read);
  return EndTransfer(error);
}

FileError UnbufferedFile::ReadSome(uint8_t* buffer, uint32_t count, uint32_t* done) {
  if (position_ < window_.start || position_ >= window_.end()) {
    if (CanBypassStaging(buffer, count)) {
      // With sectors of 512 bytes this leaves at most 511 bytes, which the next pass of the loop
      // in Read() fetches through the window. The flush comes first because the range may include
      // bytes that are so far only staged.
      const auto whole = static_cast<uint32_t>(RoundDown(count));
      if (const FileError error = Flush()) return error;
      if (const FileError error = ReadSectors(position_, buffer, whole)) return error;
      *done = whole;
      return kFileOk;
    }
    if (const FileError error = MoveWindowToPosition()) return error;
    // A cached file reads ahead as far as the buffer allows, a direct one only the sectors it
    // needs. With 512-byte sectors, 100 bytes at position 700 give a window from 512 and
    // RoundUp(800) = 1024, so one sector is read.
    const uint64_t end = IsCached() ? size_ : position_ + count;
    const uint32_t length = AtMost(kTransferSize, RoundUp(end) - window_.start);
    if (const FileError error = ReadSectors(window_.start, staging_.get(), length)) return error;
    // Cut to the caller's size, so that padding behind the end is never delivered as data.
    window_.length = AtMost(length, size_ - window_.start);
  }
  *done = AtMost(count, window_.end() - position_);
  std::memcpy(buffer, staging_.get() + (position_ - window_.start), *done);
  return kFileOk;
}

FileError UnbufferedFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if ((mode() != FileMode::Write && mode() != FileMode::ReadWrite) || !data || !written) {
    return kFileFailed;
  }
  const uint64_t start = position_;
  FileError error = KeepWriteError(EnsureOpen());
  for (*written = 0; !error && *written < count;) {
    uint32_t done = 0;
    error = WriteSome(static_cast<const uint8_t*>(data) + *written, count - *written, &done);
    *written += done;
    position_ += done;
    // The size grows as soon as bytes are staged, so that reads and seeks count them. Flush()
    // takes it back if they cannot be written.
    if (done > 0) size_ = std::max(size_, position_);
  }
  error = EndTransfer(error);
  if (error) {  // what was only staged is lost, so none of it counts
    *written = 0;
    position_ = start;
  }
  return error;
}

FileError UnbufferedFile::WriteSome(const uint8_t* data, uint32_t count, uint32_t* done) {
  if (CanBypassStaging(data, count)) {
    const auto whole = static_cast<uint32_t>(RoundDown(count));
    if (const FileError error = Flush()) return error;
    // The direct write may replace sectors that the window mirrors, so the window must not serve
    // later reads.
    window_ = {};
    if (const FileError error = WriteSectors(position_, data, whole)) return error;
    *done = whole;
    return kFileOk;
  }
  // Position may equal the window's end, which is how small writes are gathered, but there must be
  // room left in the buffer. The test of staging_ matters because an empty window starts at 0 and
  // would otherwise match position 0 with no buffer behind it.
  const bool continues_window = staging_ && position_ >= window_.start &&
                                position_ <= window_.end() &&
                                position_ < window_.start + kTransferSize;
  if (!continues_window) {
    if (const FileError error = MoveWindowToPosition()) return error;
    // Keeps the bytes in front of the position. At 700 with 512-byte sectors, the window starts at
    // 512 and the 188 bytes before the new data come from the disk. The bytes behind it are left
    // to CompleteLastSector().
    if (position_ > window_.start) {
      const FileError error = ReadSectors(window_.start, staging_.get(), sector_size_);
      if (error) return KeepWriteError(error);
    }
  }
  const auto offset = static_cast<uint32_t>(position_ - window_.start);
  *done = std::min(count, kTransferSize - offset);
  std::memcpy(staging_.get() + offset, data, *done);
  window_.length = std::max(window_.length, offset + *done);
  window_.dirty = true;
  return kFileOk;
}

bool UnbufferedFile::CanBypassStaging(const uint8_t* memory, uint32_t count) const {
  return count >= kTransferSize && position_ % sector_size_ == 0 &&
         reinterpret_cast<uintptr_t>(memory) % sector_size_ == 0;
}

// Leaves an empty window at the sector of the position.
FileError UnbufferedFile::MoveWindowToPosition() {
  // Must run before the window is replaced, as it writes the buffer to the old window's place.
  if (const FileError error = Flush()) return error;
  if (!staging_) staging_ = pool_.Acquire();
  if (!staging_) return OnPoolExhausted();
  window_ = {.start = RoundDown(position_)};
  return kFileOk;
}

// Fills all of the buffer: with zeros past the end of the file.
FileError UnbufferedFile::ReadSectors(uint64_t offset, uint8_t* buffer, uint32_t count) {
  // Counts only what the disk holds, while the request itself stays a whole number of sectors.
  // With 700 bytes on the disk, reading 512 at offset 512 expects 188 and zeroes the other 324.
  const uint32_t expected = AtMost(count, disk_size_ - std::min(disk_size_, offset));
  size_t read = 0;
  if (expected > 0) {
    if (const FileError error = Record(file_.ReadAt(offset, buffer, count, &read))) return error;
    if (read < expected) return Record(platform::kErrorEndOfFile);
  }
  std::memset(buffer + expected, 0, count - expected);
  return kFileOk;
}

FileError UnbufferedFile::WriteSectors(uint64_t offset, const uint8_t* data, uint32_t count) {
  size_t written = 0;
  if (const FileError error = RecordWrite(file_.WriteAt(offset, data, count, &written)))
    return error;
  // Includes the padding, so this can run ahead of size_ until Close() cuts the file.
  disk_size_ = std::max(disk_size_, offset + count);
  return kFileOk;
}

FileError UnbufferedFile::Flush() {
  if (!window_.dirty) return kFileOk;
  window_.dirty = false;
  FileError error = KeepWriteError(CompleteLastSector());
  if (!error) {
    error =
        WriteSectors(window_.start, staging_.get(), static_cast<uint32_t>(RoundUp(window_.length)));
  }
  // The staged bytes are given up, so the size may no longer count them: 1300 with 1024 on the
  // disk falls back to 1024.
  if (error) {
    window_ = {};
    size_ = std::min(size_, disk_size_);
  }
  return error;
}

// Puts behind the window what the file holds in the rest of its last sector.
FileError UnbufferedFile::CompleteLastSector() {
  const uint32_t used = window_.length % sector_size_;
  if (used == 0) return kFileOk;
  uint8_t* const rest = staging_.get() + window_.length;
  // Nothing of the file lies behind the window, so zeros will do. They may reach the disk, but lie
  // past size_.
  if (window_.end() >= size_) {
    std::memset(rest, 0, sector_size_ - used);
    return kFileOk;
  }
  // The sector is read into the space behind the largest window, so it cannot overwrite staged
  // bytes. If 288 bytes of a 512-byte sector are used, only the last 224 are copied over.
  uint8_t* const sector = staging_.get() + kTransferSize;
  if (const FileError error = ReadSectors(window_.end() - used, sector, sector_size_)) return error;
  std::memcpy(rest, sector + used, sector_size_ - used);
  return kFileOk;
}

// A direct file keeps nothing staged, and no buffer, between calls.
FileError UnbufferedFile::EndTransfer(FileError error) {
  if (!IsCached()) {
    // Flushes even after a failed transfer, but the earlier error is the one answered.
    const FileError flush_error = Flush();
    if (!error) error = flush_error;
    window_ = {};
    staging_.reset();
  }
  return error_ = error;
}

FileError UnbufferedFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError UnbufferedFile::Seek(SeekOrigin origin, int64_t offset) {
  // A failed flush ends the call before the position has moved.
  if (const FileError error = Flush()) return error;
  return DiskFile::Seek(origin, offset);
}

FileError UnbufferedFile::SetEnd() {
  if (mode() == FileMode::Read) return kFileFailed;
  if (!file_.is_open()) return error_;
  // Taken before Close() and put back after it, so that the position outlives the closing. Setting
  // size_ is enough to cut or extend the file, because Close() acts on any difference from
  // disk_size_.
  const uint64_t end = position_;
  if (const FileError error = Flush()) return error;
  size_ = end;
  const FileError error = Close();
  position_ = end;
  return error;
}

FileError UnbufferedFile::Close() {
  Flush();  // a failure comes back from CloseHandle()
  window_ = {};
  staging_.reset();
  // Has to be worked out while the handle is still open. The cut itself follows CloseHandle(),
  // since it opens the path again without the unbuffered option.
  const bool must_cut = file_.is_open() && size_ != disk_size_;
  if (const FileError error = CloseHandle()) return error;
  return must_cut ? RecordWrite(CutToSize()) : kFileOk;
}

// An unbuffered handle can end a file only on a sector.
FileError UnbufferedFile::CutToSize() {
  platform::File file;
  FileError error = file.Open(path_, {.access = platform::FileAccess::ReadWrite});
  if (!error) error = file.SetSize(size_);
  return error ? error : file.Close();
}

CPortableUnBufWinPFile::CPortableUnBufWinPFile(std::u16string_view path, FileMode mode,
                                               ExistingFile existing, CAbstractErrorReporter* sink,
                                               Staging staging)
    : UnbufferedFile(path, mode, existing, {sink, u"CPortableUnBufWinPFile"}, PortableUnBufPool()),
      staging_mode_(staging) {}

std::unique_ptr<PFile> CPortableUnBufWinPFile::Clone() {
  // Closing first writes the staged bytes and cuts the padding, so the clone opens a complete
  // file. ExistingFile::Keep stops it from emptying that file.
  if (Close()) return nullptr;
  return std::make_unique<CPortableUnBufWinPFile>(path_, mode(), ExistingFile::Keep);
}

CUnBufWinPFile::CUnBufWinPFile(std::u16string_view path, FileMode mode, ExistingFile existing)
    : UnbufferedFile(path, mode, existing, {&CVorxMainErrorReporter::Shared(), u"UnBufWinPFile"},
                     UnBufAllocator()) {}

std::unique_ptr<PFile> CUnBufWinPFile::Clone() {
  if (Close()) return nullptr;
  return std::make_unique<CUnBufWinPFile>(path_, mode(), ExistingFile::Keep);
}

// Asked at each use and not stored. Once the answer turns false, the next EndTransfer() flushes
// and gives the buffer back.
bool CUnBufWinPFile::IsCached() const { return UsesLookAheadBuffer(); }

}  // namespace vorx
