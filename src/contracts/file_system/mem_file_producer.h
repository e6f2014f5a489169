#pragma once

#include <cstdint>

#include "vorx/file_system_content.h"

namespace vorx {

// Produces a file from a block of memory, which the caller keeps alive. Make it with new.
class CMemFileProducer final : public VorxImplements<FileSystemContent::IFileProducer> {
 public:
  static constexpr int32_t kWriteFailed = -1;

  CMemFileProducer(const void* data, uint32_t size) : data_(data), size_(size) {}

  int32_t Produce(FileSystemContent::IDataInputStream2* stream) override {
    return stream && stream->Write(data_, size_) ? 0 : kWriteFailed;
  }
  void Release() override { delete this; }

 private:
  const void* data_;
  uint32_t size_;
};

}  // namespace vorx
