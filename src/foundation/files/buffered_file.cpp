/*
 * Reads and writes disk files at a position kept in the object. Each transfer first makes sure the
 * file is open, then checks the mode, then advances the position by the bytes that really moved,
 * even when it fails. The two concrete classes differ in when they open, what their clones may do
 * to an existing file and how they treat a closed one.
 */
#include "foundation/files/buffered_file.h"

#include <cstring>

#include "foundation/files/file_error.h"

namespace vorx {

FileError BufferedFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (!data && count > 0) return kFileFailed;
  // A failed open counts as a write error too, so Close() will still return it.
  if (const FileError error = KeepWriteError(EnsureOpen())) return error;
  if (mode() == FileMode::Read) return Record(platform::kErrorAccessDenied);

  size_t done = 0;
  const FileError error = RecordWrite(file_.WriteAt(position_, data, count, &done));
  position_ += done;
  if (written) *written = static_cast<uint32_t>(done);
  return error;
}

FileError BufferedFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  size_t done = 0;
  FileError error = EnsureOpen();
  if (!error) {
    error = Record(mode() == FileMode::Write ? platform::kErrorAccessDenied
                                             : file_.ReadAt(position_, buffer, count, &done));
  }
  // If the open or the mode check failed, done is still 0 and the whole buffer is cleared; with 30
  // of 100 bytes read, bytes 30 to 99 are.
  std::memset(static_cast<uint8_t*>(buffer) + done, 0, count - done);
  position_ += done;
  *read = static_cast<uint32_t>(done);
  return error;
}

FileError BufferedFile::GetPosition(uint64_t* position) {
  if (const FileError error = EnsureOpen()) return error;
  if (position) *position = position_;
  return kFileOk;
}

FileError BufferedFile::Close() { return CloseHandle(); }

FileError BufferedFile::Truncate() {
  return mode() == FileMode::Read ? platform::kErrorAccessDenied
                                  : KeepWriteError(file_.SetSize(position_));
}

CPortableWinPFile::CPortableWinPFile(std::u16string_view path, FileMode mode, ExistingFile existing,
                                     CAbstractErrorReporter* sink)
    : BufferedFile(path, mode, existing, {sink, u"CPortableWinPFile"}) {}

std::unique_ptr<PFile> CPortableWinPFile::Clone() {
  // Once this file was tried, it may already hold written data, and a clone in write mode must not
  // empty it.
  const ExistingFile existing = was_tried() ? ExistingFile::Keep : ExistingFile::Empty;
  return std::make_unique<CPortableWinPFile>(path_, mode(), existing);
}

FileError CPortableWinPFile::SetEnd() { return Record(file_.is_open() ? Truncate() : error_); }

platform::SystemError CPortableWinPFile::OpenHandle(platform::FileOptions options) {
  options.pattern = mode() == FileMode::ReadWrite ? platform::AccessPattern::Random
                                                  : platform::AccessPattern::Sequential;
  return file_.Open(path_, options);
}

CWinPFile::CWinPFile(std::u16string_view path, FileMode mode, ExistingFile existing)
    : BufferedFile(path, mode, existing, {&CVorxMainErrorReporter::Shared(), u"winpfile"}) {
  // OpenHandle() is virtual, and during this constructor the call reaches the one of this class,
  // not an override further down. The result is dropped because error_ keeps it.
  EnsureOpen();
}

std::unique_ptr<PFile> CWinPFile::Clone() {
  return std::make_unique<CWinPFile>(path_, mode(), ExistingFile::Keep);
}

FileError CWinPFile::GetSize(uint64_t* size) {
  return file_.is_open() ? DiskFile::GetSize(size) : Record(platform::kErrorInvalidHandle);
}

FileError CWinPFile::SetEnd() {
  return error_ = file_.is_open() ? Truncate() : platform::kErrorInvalidHandle;
}

platform::SystemError CWinPFile::OpenHandle(platform::FileOptions options) {
  return file_.Open(path_, options);
}

}  // namespace vorx
