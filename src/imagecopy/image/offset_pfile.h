// A window over a byte range of another file.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/files/pfile.h"

namespace vorx {

// Reads past the window's end deliver zeros. Used on one thread; the inner file is the caller's
// unless the window owns it.
class COffsetPFile final : public PFile {
 public:
  COffsetPFile(PFile* inner, uint64_t start, uint64_t length, bool owns_inner = false);
  ~COffsetPFile() override;
  COffsetPFile(const COffsetPFile&) = delete;
  COffsetPFile& operator=(const COffsetPFile&) = delete;

  // Over the same inner file, which it does not own.
  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  // Fills `count` bytes, zeros behind the window's end, and moves by `count`; `*read` counts the
  // bytes of the window.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset counts back from it. The position stays inside the window.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override;
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override;
  // Removes nothing unless the window owns its file: a window over an image is no way to delete
  // the image.
  FileError Delete() override;
  PFileLocation GetDriveLocation() override;

  uint64_t GetWindowStart() const { return start_; }
  uint64_t GetWindowLength() const { return length_; }
  void SetWindow(uint64_t start, uint64_t length);

 private:
  PFile* inner_;
  uint64_t start_;
  uint64_t length_;
  bool owns_inner_;
  uint64_t position_ = 0;
};

}  // namespace vorx
