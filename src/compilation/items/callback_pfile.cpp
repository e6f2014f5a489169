/*
 * Presents a pair of caller functions as a forward-only file. Read and Write both end in the
 * transfer function, and the second function is asked only when fewer bytes moved than requested.
 */
#include "compilation/items/callback_pfile.h"

namespace vorx {

std::unique_ptr<PFile> CCallbackPFile::Clone() {
  return std::make_unique<CCallbackPFile>(transfer_, has_failed_);
}

FileError CCallbackPFile::Write(const void* data, uint32_t count, uint32_t* written) {
  return Read(const_cast<void*>(data), count, written);
}

FileError CCallbackPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!read) return kFileFailed;
  *read = 0;
  if (!transfer_) return kCallbackError;

  // For example, -1 arrives as 4294967295, which exceeds any smaller count.
  const uint32_t moved = transfer_(buffer, count);
  // Most likely a negative error code. Nothing says that the buffer holds any data.
  if (moved > count) return kCallbackError;
  *read = moved;
  // A short transfer without a failure is fine, even one of 0 bytes. After a failure, the moved
  // count is still reported.
  return moved < count && has_failed_ && has_failed_() ? kCallbackError : kFileOk;
}

FileError CCallbackPFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = kUnknownSize;
  return kFileOk;
}

// Both functions share ownership of the callback, and so do their copies in a clone. The callback
// must not be null.
CIsoCallbackPFile::CIsoCallbackPFile(const std::shared_ptr<CVorxIsoDataCallback>& callback)
    : CCallbackPFile(
          [callback](void* buffer, uint32_t count) { return callback->Transfer(buffer, count); },
          [callback] { return callback->HasFailed() != 0; }) {}

}  // namespace vorx
