#pragma once

#include <memory>

#include "foundation/files/pfile.h"
#include "fsaccess/blockaccess/block_cache.h"

namespace vorx {

// A file as one track of 512-byte blocks. The track keeps its length when the file is written
// beyond it.
class CImageFileSystemBlockWriter final : public CFileSystemBlockReaderCache {
 public:
  // The file may be null. Without a size it counts as a 1.44 MB floppy.
  CImageFileSystemBlockWriter(std::unique_ptr<PFile> file, bool writable);
  ~CImageFileSystemBlockWriter() override { Flush(); }

  int32_t GetTrackCount() override { return 1; }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t) override { return &track_; }
  const VorxFSBlockTrackInfo* FindTrack(uint64_t) override { return &track_; }
  // Both answer NotSupported unless it is writable.
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;

  // The track then covers the same bytes in blocks of that size.
  FSResult SetBlockSize(uint16_t size);
  // Past the cache. True when all `size` bytes moved.
  bool ReadBytes(void* buffer, int64_t offset, uint32_t size, uint32_t* done);
  bool WriteBytes(const void* data, int64_t offset, uint32_t size, uint32_t* done);

 private:
  FSResult ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteRaw(const uint8_t* data, uint64_t first, uint64_t count, uint64_t* done) override;
  bool SeekForTransfer(const void* buffer, int64_t offset, uint32_t size, uint32_t* done);
  template <typename Byte, typename Move>
  bool Transfer(Byte* buffer, uint64_t first, uint64_t count, uint64_t* done, Move move);

  const std::unique_ptr<PFile> file_;
  const bool writable_;
  const uint64_t size_;  // bytes
  VorxFSBlockTrackInfo track_;
};

}  // namespace vorx
