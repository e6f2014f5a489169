/*
 * Lets code that reads files read a track's CD audio by passing the calls on to the wrapped item.
 * The source is scanned once at construction, and without a successful scan reads, seeks and the
 * size all fail. The transfer starts with the first read or seek, so GetSize() works without it.
 */
#include "audiovideo/audio/audio_item_read_pfile.h"

#include "audiovideo/audio/audio_item.h"

namespace vorx {

CAudioItemReadPFile::CAudioItemReadPFile(std::u16string_view name, CAbstractAudioItem* item,
                                         bool owns_item)
    : name_(name), item_(item), owned_(owns_item ? item : nullptr) {
  scanned_ = item_ && item_->ScanSource();
}

CAudioItemReadPFile::~CAudioItemReadPFile() { Close(); }

bool CAudioItemReadPFile::EnsureOpen() {
  // A failed open is tried again at the next call.
  if (!opened_) opened_ = item_->Open();
  return opened_;
}

FileError CAudioItemReadPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!read) return kFileFailed;
  *read = 0;
  if (!scanned_ || !EnsureOpen()) return kFileFailed;
  return item_->Read(buffer, count, read) ? kFileOk : kFileFailed;
}

FileError CAudioItemReadPFile::Seek(SeekOrigin origin, int64_t offset) {
  if (origin != SeekOrigin::Start || offset < 0 || !scanned_ || !EnsureOpen()) return kFileFailed;
  return item_->SeekBytes(static_cast<uint64_t>(offset)) ? kFileOk : kFileFailed;
}

FileError CAudioItemReadPFile::Close() {
  // The destructor comes here too, before owned_ frees the item.
  if (scanned_ && opened_) item_->Close();
  opened_ = false;
  return kFileOk;
}

FileError CAudioItemReadPFile::GetSize(uint64_t* size) {
  if (!size || !scanned_) return kFileFailed;
  // A start past the end gives 0, not an unsigned wrap-around.
  const uint64_t start = item_->TimeToBytes(item_->GetEffectiveStart());
  const uint64_t end = item_->TimeToBytes(item_->GetEffectiveEnd());
  *size = end - std::min(start, end);
  return kFileOk;
}

}  // namespace vorx
