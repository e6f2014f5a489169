/*
 * Reduces the virtual calls to a single answer each, so that a short transfer counts as a failure
 * even where Read() answers kFileOk.
 */
#include "foundation/files/pfile.h"

namespace vorx {

int64_t PFile::GetLength() {
  uint64_t size = 0;
  return GetSize(&size) == kFileOk ? static_cast<int64_t>(size) : -1;
}

bool PFile::ReadExactly(void* buffer, uint32_t count) {
  uint32_t read = 0;
  return Read(buffer, count, &read) == kFileOk && read == count;
}

bool PFile::WriteAll(const void* data, uint32_t count) {
  uint32_t written = 0;
  return Write(data, count, &written) == kFileOk && written == count;
}

}  // namespace vorx
