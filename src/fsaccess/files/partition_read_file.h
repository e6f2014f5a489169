// A whole volume as a read-only file.
#pragma once

#include <span>

#include "foundation/files/pfile.h"
#include "platform/raw_volume.h"

namespace vorx {

inline constexpr int32_t kDriveLetterCount = 26;

// A lock that cannot be had is reported once, and does not stop the reading.
enum class VolumeLock { WhileOpen, Never };

// Closed at first; a read opens it, until Close(). It keeps its position throughout. Failures go
// to the error list.
class CNTPartitionReadFile final : public PFile {
 public:
  // 0 is A. GetError() tells whether the volume can be read.
  CNTPartitionReadFile(int32_t drive_index, VolumeLock lock);
  CNTPartitionReadFile(platform::VolumeDevice device, VolumeLock lock);

  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return usable_ ? kFileOk : kFileFailed; }
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is subtracted. The new position may be the end, but not beyond it.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override;
  const char16_t* GetFileName() override { return u"NTPartitionReadFile"; }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

  FileError SetPosition(uint64_t position);
  FileError Open();

 private:
  // Opens the volume to learn its size, and closes it again.
  void Probe();
  // Whole sectors, or the part of one, from the position on. Answers the bytes; 0 on failure.
  uint32_t ReadPiece(std::span<uint8_t> out);

  platform::VolumeDevice device_;
  VolumeLock lock_;
  platform::RawVolume volume_;
  uint64_t position_ = 0;
  bool usable_ = false;
  bool lock_failure_reported_ = false;
};

// Never null.
std::unique_ptr<PFile> CreatePartitionReadFile(int32_t drive_index, VolumeLock lock);

}  // namespace vorx
