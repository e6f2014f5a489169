// A read-only file whose bytes are runs of 2048-byte blocks of a disc, one after the other, as the
// extents of a UDF file lie: every run begins at a block, and every run but the last holds whole
// blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contracts/drive/drive_driver.h"
#include "foundation/files/pfile.h"

namespace vorx {

struct FileFragment {
  uint32_t first_block = 0;
  uint64_t length = 0;  // bytes

  bool operator==(const FileFragment&) const = default;
};

// Reads whole blocks of 2048 bytes. It outlives the files that read through it.
class IBlockReader {
 public:
  virtual ~IBlockReader() = default;
  virtual bool Read(void* buffer, uint32_t first_block, uint32_t count) = 0;
};

// Through a drive's READ, in the drive's 2048-byte mode.
class CDriveBlockReader final : public IBlockReader {
 public:
  explicit CDriveBlockReader(CDRDriver& driver) : driver_(driver) {}
  bool Read(void* buffer, uint32_t first_block, uint32_t count) override;

 private:
  CDRDriver& driver_;
};

class CFragmentedReadOnlyPFile final : public PFile {
 public:
  static constexpr uint32_t kBlockSize = 2048;
  static constexpr uint32_t kMostBlocksPerRead = 256;

  CFragmentedReadOnlyPFile(IBlockReader& reader, std::u16string name,
                           std::vector<FileFragment> fragments);

  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  // Fails at the end of the data and on a block that cannot be read, with what came before it
  // counted.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  // Fails once the position has left the data.
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return name_.c_str(); }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  // At most to the end of the current fragment; 0 at the end of the data, -1 on a failed read.
  int64_t ReadPiece(uint8_t* buffer, uint64_t wanted);
  bool MoveTo(uint64_t target);

  IBlockReader& reader_;
  const std::u16string name_;
  const std::vector<FileFragment> fragments_;
  uint64_t size_ = 0;
  // Where the position lies: in which fragment, and how far into it.
  uint64_t fragment_start_ = 0;
  uint64_t offset_ = 0;
  size_t fragment_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace vorx
