#include "compilation/content/producer_pfile.h"

namespace vorx {

FileError CFileProducerPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!read || (!buffer && count > 0)) return kFileFailed;
  *read = pipe_.Read(buffer, count);
  position_ += *read;
  if (position_ == expected_size_) pipe_.WaitForProducer();
  return pipe_.HasFailed() ? kProducerFailed : kFileOk;
}

}  // namespace vorx
