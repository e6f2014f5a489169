#include "fsaccess/files/entry_pfile.h"

#include "support/text/text.h"

namespace vorx {

CVorxFileSystemEntryPFile::CVorxFileSystemEntryPFile(IVorxFileSystemEntry* entry) {
  if (!entry || entry->IsDirectory()) return;
  entry_.reset(entry->Clone());
  name_ = TextOrEmpty(entry->GetName());
  usable_ = Open();
}

bool CVorxFileSystemEntryPFile::Open() {
  IVorxFileSystemFileHandle* handle = nullptr;
  if (!handle_ && entry_ && entry_->OpenFile(&handle) == FSResult::Ok) handle_.reset(handle);
  return handle_ != nullptr;
}

std::unique_ptr<PFile> CVorxFileSystemEntryPFile::Clone() {
  return std::make_unique<CVorxFileSystemEntryPFile>(entry_.get());
}

FileError CVorxFileSystemEntryPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!read || (!buffer && count > 0)) return kFileFailed;
  *read = 0;
  const int64_t received = usable_ && Open() ? handle_->Read(buffer, count) : -1;
  if (received < 0 || received > count) return kFileFailed;
  *read = static_cast<uint32_t>(received);
  return kFileOk;
}

FileError CVorxFileSystemEntryPFile::GetPosition(uint64_t* position) {
  const int64_t current = position && Open() ? handle_->Seek(0, FSSeekOrigin::Current) : -1;
  if (current < 0) return kFileFailed;
  *position = current;
  return kFileOk;
}

FileError CVorxFileSystemEntryPFile::Seek(SeekOrigin origin, int64_t offset) {
  const auto move = [&](FSSeekOrigin from) {
    return Open() && handle_->Seek(offset, from) >= 0 ? kFileOk : kFileFailed;
  };
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: return move(FSSeekOrigin::Start);
    case SeekOrigin::End: return move(FSSeekOrigin::End);
    case SeekOrigin::Current: return move(FSSeekOrigin::Current);
  }
  return kFileFailed;
}

FileError CVorxFileSystemEntryPFile::Close() {
  handle_.reset();
  return kFileOk;
}

FileError CVorxFileSystemEntryPFile::GetSize(uint64_t* size) {
  if (!size || !entry_) return kFileFailed;
  *size = entry_->GetSize();
  return kFileOk;
}

}  // namespace vorx
