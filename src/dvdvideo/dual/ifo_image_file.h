// An information file read whole into memory once, to be patched there and read back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx {

// Read-only. Owns the file it was loaded from, which it reads once, from that file's position.
class IfoImageFile : public PFile {
 public:
  // What Read() answers at the end of the image, and a failed file always.
  static constexpr FileError kNothingRead = 1;
  // Zero bytes behind a title set's file, room for grown tables.
  static constexpr uint32_t kExtraBytes = 4096;

  IfoImageFile(std::unique_ptr<PFile> inner, bool with_extra);

  bool failed() const { return failed_; }
  // The bytes that Read() serves; the slack behind them belongs to the image as well.
  std::span<uint8_t> image() { return {image_.data(), size_}; }
  uint32_t size() const { return size_; }
  // Grows the file by zero bytes and rewinds it.
  void Grow(uint32_t bytes);

  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // The end counts backwards from the end.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override;
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kNothingRead; }
  FileError Delete() override { return kNothingRead; }

 private:
  // Behind the bytes, so that fields read just past them read as zero.
  static constexpr uint32_t kSlackBytes = 6144;

  void LoadInner(bool with_extra);

  std::unique_ptr<PFile> inner_;
  bool failed_ = false;
  uint32_t position_ = 0;
  std::vector<uint8_t> image_;
  uint32_t size_ = 0;
};

}  // namespace vorx
