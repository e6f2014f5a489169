// A file seen without a part at its front and a part at its end.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/files/pfile.h"

namespace vorx {

// Offsets count from the first byte after the `leading` bytes of `inner`, and the file ends
// `trailing` bytes before the inner one does. The inner file is not owned and must outlive the
// view; everything but positions, seeks, the size and Delete() goes to it unchanged.
class FakePFile final : public PFile {
 public:
  explicit FakePFile(PFile* inner, uint64_t leading = 0, uint64_t trailing = 0)
      : inner_(inner), leading_(leading), trailing_(trailing) {}

  // Of the inner file.
  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override;
  FileError Close() override;
  const char16_t* GetFileName() override;
  FileError SetEnd() override;

  FileError GetPosition(uint64_t* position) override;
  // From the end, the inner file's rule counts back from the view's end.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // 0 when the hidden parts cover the whole inner file.
  FileError GetSize(uint64_t* size) override;
  // The inner file is not the view's to remove.
  FileError Delete() override { return kFileFailed; }
  PFileLocation GetDriveLocation() override;

 private:
  PFile* inner_;
  uint64_t leading_;
  uint64_t trailing_;
};

}  // namespace vorx
