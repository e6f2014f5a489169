// A file read through the platform layer with a position, as the decoding libraries want one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file.h"
#include "platform/system_error.h"

namespace vorx::audioplug {

class SourceFile {
 public:
  platform::SystemError Open(std::u16string_view path, platform::FileAccess access);
  platform::SystemError Close() { return file_.Close(); }

  // Bytes read; fewer only at the end; -1 on a failure.
  int64_t Read(void* buffer, size_t count);
  // Bytes written, or -1.
  int64_t Write(const void* data, size_t count);
  // Like lseek; -1 for a position before the start.
  int64_t Seek(int64_t offset, int whence);
  int64_t position() const { return position_; }
  int64_t size() const { return size_; }

 private:
  platform::File file_;
  int64_t position_ = 0;
  int64_t size_ = 0;
};

}  // namespace vorx::audioplug
