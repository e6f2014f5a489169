// One file stored as several, so that it can be larger than a volume allows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files/pfile.h"

namespace vorx {

// "image.iso" for part 0, then "image.iso.001", "image.iso.002" and so on.
std::u16string SplitPartName(std::u16string_view base_name, uint32_t index);

// The size of the parts that are written at `base_name`: the largest file its volume accepts.
uint64_t DefaultPartSize(std::u16string_view base_name);

// Makes a part end at `size`, cutting it or adding zeros.
FileError ResizePart(PFile& part, uint64_t size);

// Walks across parts of one size, of which one is open at a time.
class SplittedPFile : public PFile {
 public:
  // The part that the operation needs is not there. Also the answer to an unsupported seek.
  static constexpr FileError kNoPart = 1;
  // A read wanted more than there is, and the last part is exactly full, as that of an unsplit
  // file always is. The bytes that were there have been delivered and counted.
  static constexpr FileError kEndOfParts = 2;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  // Filling a part makes the next one at once, even if it stays empty.
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is added. From the current position, only 0 is accepted.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // The next operation opens the file again, at position 0.
  FileError Close() override;
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override;
  // Removes the parts up to the first missing number.
  FileError Delete() override;

 protected:
  // A part size of 0 means that there is only one part.
  SplittedPFile(uint64_t part_size, bool writable);

  // Part `index`, opened; null when it does not exist and `create` is false.
  virtual std::unique_ptr<PFile> GetPartFile(uint32_t index, bool create) = 0;
  virtual bool PartExists(uint32_t index) = 0;

  // For the derived class's constructor.
  void OpenFirstPart();
  bool writable() const { return writable_; }

 private:
  uint64_t IndexAt(uint64_t position) const { return position / part_size_; }
  uint32_t RoomInPart(uint32_t count) const;
  bool HasPart(uint64_t index);
  FileError SelectPart(uint64_t index, bool create);
  FileError ClosePart();
  FileError MoveTo(uint64_t position);
  FileError PlacePart(bool create);
  FileError PlacePartForWriting();
  FileError WriteParts(const uint8_t* data, uint32_t count, uint32_t* written);
  FileError DeletePartsFrom(uint32_t index);
  FileError KeepWriteError(FileError error);

  const uint64_t part_size_;
  const bool writable_;
  std::unique_ptr<PFile> part_;
  uint32_t part_index_ = 0;
  uint32_t full_parts_ = 0;  // how many are known to have the part size
  uint64_t position_ = 0;
  bool is_missing_ = false;
  FileError write_error_ = kFileOk;  // the first one; Close() answers it
};

// A disc image. Its first part is opened at once, so GetError() tells whether it can be used.
// Failures are added to the thread's error list.
class CSplittedImageFile : public SplittedPFile {
 public:
  // For reading, the size of the first part is the part size. For writing it is `part_size`, by
  // default the largest file that the volume accepts. An existing image is not emptied: end the
  // new one with SetEnd().
  CSplittedImageFile(std::u16string_view base_name, bool write,
                     std::optional<uint64_t> part_size = std::nullopt);

  const char16_t* GetFileName() override { return base_name_.c_str(); }

 private:
  std::unique_ptr<PFile> GetPartFile(uint32_t index, bool create) override;
  bool PartExists(uint32_t index) override;

  const std::u16string base_name_;
};

}  // namespace vorx
