// A split file for caching, which is read and written at random.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/portable_file.h"

namespace vorx {

// Keeps all its parts open. They are named and sized like those of CSplittedImageFile, and are
// unbuffered when the settings ask for that. GetError() tells whether they could be opened.
class CSplittedCachePFile : public PFile {
 public:
  CSplittedCachePFile(std::u16string_view base_name, bool write,
                      std::optional<uint64_t> part_size = std::nullopt);

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  // Zero-fills the part of the buffer that it cannot deliver.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return error_; }
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is added. The position may lie past the end.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // Keeps the position. Fails if any write has failed.
  FileError Close() override;
  const char16_t* GetFileName() override { return base_name_.c_str(); }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override;
  FileError Delete() override;

 private:
  static constexpr uint64_t kDefaultPartSize = 0x40000000;

  FileError OpenExistingParts();
  FileError OpenNextPart();
  FileError GrowToPart(uint64_t index);
  FileError DeletePartsFrom(size_t index);
  FileError ReadSome(uint8_t* buffer, uint32_t count, uint32_t* done);
  FileError WriteSome(const uint8_t* data, uint32_t count, uint32_t* done);
  FileError KeepWriteError(FileError error);

  // These three are of the position.
  uint64_t PartIndex() const { return position_ / part_size_; }
  int64_t OffsetInPart() const { return static_cast<int64_t>(position_ % part_size_); }
  uint32_t TransferSize(uint32_t count) const;

  const std::u16string base_name_;
  const bool writable_;
  uint64_t part_size_ = kDefaultPartSize;
  std::vector<std::unique_ptr<CPortableFile>> parts_;
  uint64_t position_ = 0;
  FileError error_ = kFileOk;  // of opening, or else of the first write that failed
};

}  // namespace vorx
