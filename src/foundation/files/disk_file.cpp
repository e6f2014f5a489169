/*
 * Holds what the disk files have in common: opening on demand, seeking, size, deletion and error
 * keeping. EnsureOpen() chooses options from the mode and lets the derived class open the handle.
 * Two errors are kept side by side: error_ follows the latest recorded result, while write_error_
 * is the first write failure and lasts until Delete() succeeds.
 */
#include "foundation/files/disk_file.h"

#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"
#include "support/errors/error_reporter.h"

namespace vorx {

using platform::FileAccess;
using platform::FileCreation;

DiskFile::DiskFile(std::u16string_view path, FileMode mode, ExistingFile existing,
                   FileReporting reporting)
    : path_(path), reporting_(reporting), mode_(mode), existing_(existing) {}

FileError DiskFile::Open(FileMode mode) {
  if (mode != mode_) {
    // A kept write error can make Close() fail, and then the old mode stays.
    if (const FileError error = file_.is_open() ? Close() : kFileOk) return error;
    mode_ = mode;
    position_ = 0;
    // A successful open has set Keep; undoing it lets a change to write mode start with an empty
    // file. Refuse stays as it is.
    if (existing_ == ExistingFile::Keep) existing_ = ExistingFile::Empty;
  }
  return EnsureOpen();
}

FileError DiskFile::EnsureOpen() {
  if (file_.is_open()) return kFileOk;
  was_tried_ = true;
  if (mode_ != FileMode::Read && mode_ != FileMode::Write && mode_ != FileMode::ReadWrite) {
    return Record(platform::kErrorAccessDenied);
  }
  if (const FileError error = Record(OpenHandle(OptionsForMode()))) return error;
  // Write mode could otherwise empty the file again when it is reopened after a close.
  existing_ = ExistingFile::Keep;
  return kFileOk;
}

platform::FileOptions DiskFile::OptionsForMode() const {
  if (mode_ == FileMode::Read) return {FileAccess::Read, FileCreation::OpenExisting};
  if (mode_ == FileMode::ReadWrite) return {FileAccess::ReadWrite, FileCreation::OpenOrCreate};
  if (existing_ == ExistingFile::Refuse) return {FileAccess::Write, FileCreation::CreatePrivate};
  if (existing_ == ExistingFile::Keep) return {FileAccess::Write, FileCreation::OpenOrCreate};
  return {FileAccess::Write, FileCreation::CreateOrEmpty};
}

FileError DiskFile::CloseHandle() {
  position_ = 0;
  if (file_.is_open()) RecordWrite(file_.Close());
  // An earlier failed write outweighs a successful close, and is returned again by each later one
  // until the file is deleted.
  if (write_error_) error_ = write_error_;
  return write_error_;
}

FileError DiskFile::Seek(SeekOrigin origin, int64_t offset) {
  if (const FileError error = EnsureOpen()) return error;
  uint64_t base = 0;
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: break;
    case SeekOrigin::End:
      if (const FileError error = Record(SizeOfOpenFile(&base))) return error;
      break;
    case SeekOrigin::Current: base = position_; break;
    default: return kUnknownOrigin;
  }
  // Negative offsets rely on unsigned wrap-around: from 100, -30 gives 70, while -130 gives 2^64 -
  // 30, which the next check refuses with position_ unchanged.
  const uint64_t target = base + static_cast<uint64_t>(offset);
  if (target > INT64_MAX) return Record(platform::kErrorNegativeSeek);
  position_ = target;
  return Record(kFileOk);
}

FileError DiskFile::GetSize(uint64_t* size) {
  if (!size) return kFileOk;
  if (file_.is_open()) return Record(SizeOfOpenFile(size));

  platform::FileFacts facts;
  FileError error = platform::QueryFile(path_, &facts);
  if (facts.is_folder()) error = platform::kErrorAccessDenied;
  if (facts.is_broken_link) error = platform::kErrorFileNotFound;
  if (error) return Record(error);
  *size = facts.size;
  return kFileOk;  // an open that failed stays the last error
}

FileError DiskFile::Delete() {
  // The result is ignored, since the data is about to go; write_error_ is cleared only once the
  // removal worked.
  Close();
  if (const FileError error = Record(platform::RemoveFile(path_))) return error;
  write_error_ = kFileOk;
  return kFileOk;
}

PFileLocation DiskFile::GetDriveLocation() {
  if (!platform::kHasDriveLetters) return {};
  // A path without a drive is taken to lie on the drive of the current folder.
  const std::u16string place = HasDrivePrefix(path_) ? path_ : platform::CurrentFolder();
  if (!HasDrivePrefix(place)) return {};
  return {PFileLocation::Kind::LocalDrive, place[0]};
}

FileError DiskFile::Record(FileError error, std::source_location site) {
  error_ = error;
  if (error && reporting_.sink) {
    const auto line = static_cast<int32_t>(site.line());
    reporting_.sink->ReportError(reporting_.source_name, line, static_cast<int32_t>(error), path_);
  }
  return error;
}

FileError DiskFile::RecordWrite(FileError error, std::source_location site) {
  return KeepWriteError(Record(error, site));
}

FileError DiskFile::KeepWriteError(FileError error) {
  if (!write_error_) write_error_ = error;
  return error;
}

}  // namespace vorx
