/*
 * Passes an application's calls on to the PFile that the handle owns, each inside GuardExport.
 * Read and Seek answer -1 on failure and note the reason in error_. It stays there through later
 * successes until TakeError hands it over and resets it to Ok.
 */
#include "fsaccess/files/pfile_handle.h"

#include <algorithm>
#include <utility>

#include "core/export_guard.h"

namespace vorx {
namespace {

constexpr int64_t kFailed = -1;

SeekOrigin ToFileOrigin(FSSeekOrigin origin) {
  switch (origin) {
    case FSSeekOrigin::Start: return SeekOrigin::Start;
    case FSSeekOrigin::Current: return SeekOrigin::Current;
    case FSSeekOrigin::End: return SeekOrigin::End;
  }
  return SeekOrigin::None;
}

int64_t ReadInPieces(PFile& file, uint8_t* buffer, uint64_t count) {
  // PFile::Read counts in 32 bits, so a longer request is cut up: 2.5 GiB become pieces of 1, 1
  // and 0.5 GiB.
  constexpr uint64_t kLargestPiece = 1 << 30;

  uint64_t done = 0;
  while (done < count) {
    const auto piece = static_cast<uint32_t>(std::min(count - done, kLargestPiece));
    uint32_t read = 0;
    if (file.Read(buffer + done, piece, &read) != kFileOk) return kFailed;
    done += read;
    // A short piece ends the loop and its bytes still count; a failed one throws away the count of
    // those before it.
    if (read < piece) break;
  }
  return done;
}

}  // namespace

int64_t CPFileVorxFileSystemFileHandle::Read(void* buffer, uint64_t count) {
  const int64_t read = GuardExport(kFailed, [&] {
    return buffer || count == 0 ? ReadInPieces(*file_, static_cast<uint8_t*>(buffer), count)
                                : kFailed;
  });
  if (read == kFailed) error_ = FSResult::ReadFailed;
  return read;
}

int64_t CPFileVorxFileSystemFileHandle::Seek(int64_t offset, FSSeekOrigin origin) {
  uint64_t position = 0;
  const bool moved = GuardExport(false, [&] {
    return file_->Seek(ToFileOrigin(origin), offset) == kFileOk &&
           file_->GetPosition(&position) == kFileOk;
  });
  if (moved) return position;
  error_ = FSResult::OutOfRange;
  return kFailed;
}

FSResult CPFileVorxFileSystemFileHandle::TakeError() { return std::exchange(error_, FSResult::Ok); }

}  // namespace vorx
