#include "support/scsi/drive_lock_file.h"

#include <algorithm>
#include <charconv>

#include "platform/optical_drives.h"
#include "platform/process.h"

namespace vorx {
namespace {

constexpr size_t kMaxNoteSize = 256;

// The note is "<process id> <name>". Any user may have written it.
DriveLockHolder ParseNote(std::string_view note) {
  DriveLockHolder holder;
  const char* const end = note.data() + note.size();
  const char* name = std::from_chars(note.data(), end, holder.id).ptr;
  if (name == end || *name != ' ') return {};
  holder.name.assign(name + 1, std::find_if(name, end, [](unsigned char c) { return c < ' '; }));
  return holder;
}

}  // namespace

std::unique_ptr<DriveLockFile> DriveLockFile::Open(int number) {
  const std::optional<platform::OpticalDrive> drive = platform::FindOpticalDrive(number);
  auto file = drive ? platform::LockFile::Open(drive->lock_path) : nullptr;
  return file ? std::make_unique<DriveLockFile>(std::move(file)) : nullptr;
}

DriveLockFile::~DriveLockFile() {
  if (held_) file_->Replace({});
}

bool DriveLockFile::Acquire(const std::string& name) {
  const std::lock_guard lock(mutex_);
  if (!held_ && !file_->try_lock()) return false;
  held_ = true;
  // The lock holds even where the note cannot be written.
  file_->Replace(
      (std::to_string(platform::CurrentProcessId()) + ' ' + name).substr(0, kMaxNoteSize));
  return true;
}

DriveLockHolder DriveLockFile::ReadHolder() { return ParseNote(file_->Read(kMaxNoteSize)); }

bool DriveLockFile::IsHeldByAnotherProcess() {
  const std::lock_guard lock(mutex_);
  // Trying the lock could make somebody's Acquire() fail, so it is left for when there is a note.
  const uint32_t holder = ReadHolder().id;
  if (held_ || holder == 0 || holder == platform::CurrentProcessId()) return false;
  if (!file_->try_lock()) return true;
  file_->Replace({});  // its holder died
  file_->unlock();
  return false;
}

}  // namespace vorx
