/*
 * Puts off the choice and the making of the real file object until an operation needs it.
 * Operations go through inner(), which makes a buffered or an unbuffered DiskFile from path_ and
 * mode_ and keeps it until the mode changes or another file is assigned. Close() and GetError()
 * avoid making one where that is not needed. The queries about attributes, times and existence go
 * by the path and leave inner_ alone.
 */
#include "foundation/files/portable_file.h"

#include <atomic>

#include "foundation/files/buffered_file.h"
#include "foundation/files/unbuffered_file.h"
#include "foundation/paths/file_system.h"

namespace vorx {
namespace {

// Read in inner() when a file object is made, possibly on another thread than the one that sets
// it.
std::atomic<CAbstractErrorReporter*> error_sink = nullptr;

FileMode InnerMode(OpenMode mode) {
  // The two enums number their modes differently, so a cast would not do. Write with Unbuffered
  // (10) becomes Write; Read with Write (3), or Unbuffered alone, becomes Invalid.
  switch (mode & ~OpenMode::Unbuffered) {
    case OpenMode::Read: return FileMode::Read;
    case OpenMode::Write: return FileMode::Write;
    case OpenMode::ReadWrite: return FileMode::ReadWrite;
    default: return FileMode::Invalid;
  }
}

}  // namespace

void SetPortableFileErrorSink(CAbstractErrorReporter* sink) { error_sink = sink; }

CPortableFile::CPortableFile(std::u16string_view path, OpenMode mode)
    : path_(GetFullPath(path)), mode_(mode) {}

// Defined here because the header only declares DiskFile, and deleting it needs the full type.
CPortableFile::~CPortableFile() = default;

// The other's open file is not shared. Closing by reset() gives no answer, so call Close() first
// where failed writes matter.
CPortableFile& CPortableFile::operator=(const CPortableFile& other) {
  if (this != &other) {
    inner_.reset();
    path_ = other.path_;
    mode_ = other.mode_;
  }
  return *this;
}

DiskFile& CPortableFile::inner() {
  if (inner_) return *inner_;
  const FileMode mode = InnerMode(mode_);
  if (HasAny(mode_, OpenMode::Unbuffered)) {
    inner_ = std::make_unique<CPortableUnBufWinPFile>(path_, mode, ExistingFile::Empty, error_sink);
  } else {
    inner_ = std::make_unique<CPortableWinPFile>(path_, mode, ExistingFile::Empty, error_sink);
  }
  return *inner_;
}

std::unique_ptr<PFile> CPortableFile::Clone() { return inner().Clone(); }

FileError CPortableFile::Write(const void* data, uint32_t count, uint32_t* written) {
  return inner().Write(data, count, written);
}

FileError CPortableFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  return inner().Read(buffer, count, read);
}

// In the writing modes kFileOk may only mean that nothing was opened yet.
FileError CPortableFile::GetError() {
  const FileMode mode = InnerMode(mode_);
  const bool opening_is_harmless = mode == FileMode::Read || mode == FileMode::Invalid;
  if (!opening_is_harmless) return inner_ ? inner_->GetError() : kFileOk;
  // The condition makes inner_, so both branches can use it. An open that was tried before is not
  // repeated; its error is answered.
  return inner().was_tried() ? inner_->GetError() : inner_->Open(mode);
}

FileError CPortableFile::GetPosition(uint64_t* position) { return inner().GetPosition(position); }

FileError CPortableFile::Seek(SeekOrigin origin, int64_t offset) {
  return inner().Seek(origin, offset);
}

FileError CPortableFile::Close() { return inner_ ? inner_->Close() : kFileOk; }
FileError CPortableFile::GetSize(uint64_t* size) { return inner().GetSize(size); }
FileError CPortableFile::SetEnd() { return inner().SetEnd(); }
FileError CPortableFile::Delete() { return inner().Delete(); }
PFileLocation CPortableFile::GetDriveLocation() { return inner().GetDriveLocation(); }

FileError CPortableFile::Open() {
  const bool opens_when_made = !inner_ && HasAny(mode_, OpenMode::Unbuffered);
  // A new unbuffered object has its outcome read from GetError() rather than being opened a second
  // time.
  return opens_when_made ? inner().GetError() : inner().Open(InnerMode(mode_));
}

FileError CPortableFile::SetOpenMode(OpenMode mode) {
  // Comes before reset(), which would lose the error. The new mode is taken even if closing
  // failed.
  const FileError error = Close();
  // The next object starts with ExistingFile::Empty again, so setting Write, even after Write,
  // empties the file at its next open.
  inner_.reset();
  mode_ = mode;
  return error;
}

std::u16string CPortableFile::GetLeafName() const { return std::u16string(LeafOf(path_)); }
bool CPortableFile::Exists() const { return PathExists(path_); }
bool CPortableFile::IsDirectory() const { return IsDirectoryPath(path_); }

bool CPortableFile::GetAttributes(uint32_t* attributes) const {
  platform::FileFacts facts;
  // On failure `*attributes` keeps its value.
  if (platform::QueryFile(path_, &facts) != platform::kSuccess) return false;
  *attributes = facts.attributes;
  return true;
}

void CPortableFile::SetAttributes(uint32_t attributes) const {
  platform::SetAttributes(path_, attributes);
}

bool CPortableFile::GetFileInfo(FileInfoRecord* info) const {
  return QueryFileInfo(path_, info) == platform::kSuccess;
}

// Each call asks the system anew, so two times fetched one after the other may belong to different
// states of the file.
FileInfoRecord CPortableFile::info() const {
  FileInfoRecord record;
  GetFileInfo(&record);
  return record;
}

CPortableTime CPortableFile::GetCreationTime() const { return info().creation_time; }
CPortableTime CPortableFile::GetLastAccessTime() const { return info().last_access_time; }
CPortableTime CPortableFile::GetLastWriteTime() const { return info().last_write_time; }

std::unique_ptr<CDirEntry> CPortableFile::EnumerateDirectory(std::u16string_view pattern,
                                                             const EntryFilter& filter) const {
  return std::make_unique<CDirEntry>(path_, pattern, filter);
}

}  // namespace vorx
