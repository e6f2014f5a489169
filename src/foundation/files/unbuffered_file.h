// Disk files that bypass the system's cache. The system then moves only whole sectors, so partial
// ones pass through a staging buffer and Close() cuts the padding of the last one.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/files/disk_file.h"
#include "foundation/files/sector_buffer_pool.h"

namespace vorx {

// Opens at once. A transfer answers kFileFailed while the pool has no buffer for it.
class UnbufferedFile : public DiskFile {
 public:
  ~UnbufferedFile() override;

  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  // Zero-fills the part of the buffer that it cannot deliver.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetPosition(uint64_t* position) override;
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  // Also closes the file, but keeps the position.
  FileError SetEnd() override;

  // Writes what is staged.
  FileError Flush();

 protected:
  UnbufferedFile(std::u16string_view path, FileMode mode, ExistingFile existing,
                 FileReporting reporting, SectorBufferPool& pool);

  // Whether the staging buffer is kept between calls, to read ahead and to gather small writes.
  virtual bool IsCached() const = 0;
  // Answers the error for a transfer that found no buffer.
  virtual FileError OnPoolExhausted() { return error_ = kFileFailed; }

 private:
  // The part of the file that the staging buffer mirrors. It starts on a sector.
  struct Window {
    uint64_t start = 0;
    uint32_t length = 0;
    bool dirty = false;

    uint64_t end() const { return start + length; }
  };

  platform::SystemError OpenHandle(platform::FileOptions options) final;
  platform::SystemError SizeOfOpenFile(uint64_t* size) final;

  // Each moves some of the bytes at the position, and tells how many.
  FileError ReadSome(uint8_t* buffer, uint32_t count, uint32_t* done);
  FileError WriteSome(const uint8_t* data, uint32_t count, uint32_t* done);

  bool CanBypassStaging(const uint8_t* memory, uint32_t count) const;
  FileError MoveWindowToPosition();
  FileError ReadSectors(uint64_t offset, uint8_t* buffer, uint32_t count);
  FileError WriteSectors(uint64_t offset, const uint8_t* data, uint32_t count);
  FileError CompleteLastSector();
  FileError EndTransfer(FileError error);
  FileError CutToSize();

  uint64_t RoundDown(uint64_t offset) const { return offset - offset % sector_size_; }
  uint64_t RoundUp(uint64_t offset) const { return RoundDown(offset + sector_size_ - 1); }

  SectorBufferPool& pool_;
  SectorBufferPool::Lease staging_;
  Window window_;
  uint64_t size_ = 0;       // as the caller sees it
  uint64_t disk_size_ = 0;  // what lies past size_ is zeros
  uint32_t sector_size_ = 0;
};

enum class Staging { Direct, Cached };

// Reports to a sink. CPortableFile is made of it.
class CPortableUnBufWinPFile : public UnbufferedFile {
 public:
  CPortableUnBufWinPFile(std::u16string_view path, FileMode mode,
                         ExistingFile existing = ExistingFile::Empty,
                         CAbstractErrorReporter* sink = nullptr, Staging staging = Staging::Direct);

  // Closes this file; null when that fails. The copy is direct and has no sink.
  std::unique_ptr<PFile> Clone() override;

 private:
  bool IsCached() const override { return staging_mode_ == Staging::Cached; }

  const Staging staging_mode_;
};

// Adds its failures to the thread's error list. It is cached while the setting
// "Cache"/"UseLookAheadBuf" is on.
class CUnBufWinPFile : public UnbufferedFile {
 public:
  CUnBufWinPFile(std::u16string_view path, FileMode mode,
                 ExistingFile existing = ExistingFile::Empty);

  // Closes this file; null when that fails.
  std::unique_ptr<PFile> Clone() override;

 private:
  bool IsCached() const override;
  FileError OnPoolExhausted() override { return Record(kFileFailed); }
};

using CTmpUnBufWinPFile = TemporaryFile<CUnBufWinPFile>;

}  // namespace vorx
