#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "compilation/content/file_content_pipe.h"
#include "foundation/files/pfile.h"

namespace vorx {

// What a producer writes, as a file that can only be read, once, from start to end.
class CFileProducerPFile final : public PFile {
 public:
  static constexpr FileError kProducerFailed = 1;

  // Starts the producer, which must outlive the file. The read that reaches `expected_size` also
  // waits for its verdict.
  CFileProducerPFile(FileSystemContent::IFileProducer* producer, std::u16string name,
                     uint64_t expected_size)
      : name_(std::move(name)), expected_size_(expected_size), pipe_(producer) {}

  // Zero-fills what it cannot deliver.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  const char16_t* GetFileName() override { return name_.c_str(); }
  FileError GetError() override { return kFileOk; }
  FileError Close() override { return kFileOk; }

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError GetPosition(uint64_t*) override { return kFileFailed; }
  FileError Seek(SeekOrigin, int64_t) override { return kFileFailed; }
  FileError GetSize(uint64_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  const std::u16string name_;
  const uint64_t expected_size_;
  uint64_t position_ = 0;
  CFileContentPipe pipe_;
};

}  // namespace vorx
