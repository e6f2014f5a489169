/*
 * Gives a file that is read and written at explicit offsets a current position and a known size,
 * both kept here. Open resets them, and transfers advance the position by the bytes really moved.
 */
#include "modules/audioplug/source_file.h"

#include <cstdio>

namespace vorx::audioplug {

platform::SystemError SourceFile::Open(std::u16string_view path, platform::FileAccess access) {
  platform::FileOptions options;
  options.access = access;
  options.creation = access == platform::FileAccess::Read ? platform::FileCreation::OpenExisting
                                                          : platform::FileCreation::CreateOrEmpty;
  options.pattern = platform::AccessPattern::Sequential;
  platform::SystemError error = file_.Open(path, options);
  if (error) return error;
  uint64_t size = 0;
  error = file_.GetSize(&size);
  size_ = static_cast<int64_t>(size);
  position_ = 0;
  return error;
}

int64_t SourceFile::Read(void* buffer, size_t count) {
  size_t read = 0;
  if (file_.ReadAt(static_cast<uint64_t>(position_), buffer, count, &read)) return -1;
  position_ += static_cast<int64_t>(read);
  return static_cast<int64_t>(read);
}

int64_t SourceFile::Write(const void* data, size_t count) {
  size_t written = 0;
  if (file_.WriteAt(static_cast<uint64_t>(position_), data, count, &written)) return -1;
  position_ += static_cast<int64_t>(written);
  // Rewriting earlier bytes, such as a header, leaves the size alone; only writing past the end
  // raises it.
  if (position_ > size_) size_ = position_;
  return static_cast<int64_t>(written);
}

int64_t SourceFile::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) base = size_;
  // With 100 bytes, SEEK_END and -20 give 80; SEEK_CUR and -90 then return -1 and the position
  // stays 80.
  if (base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

}  // namespace vorx::audioplug
