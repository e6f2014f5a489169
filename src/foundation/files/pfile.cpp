#include "foundation/files/pfile.h"

namespace vorx {

int64_t PFile::GetLength() {
  uint64_t size = 0;
  return GetSize(&size) == kFileOk ? static_cast<int64_t>(size) : -1;
}

}  // namespace vorx
