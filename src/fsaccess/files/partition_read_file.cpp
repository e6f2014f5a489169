#include "fsaccess/files/partition_read_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "support/errors/error_list.h"

namespace vorx {
namespace {

class CNTPartitionReadFileError final : public CVorxError {
 public:
  CNTPartitionReadFileError(int32_t line, platform::SystemError code)
      : CVorxError(u"NTPartitionReadFile", line, code) {
    SetFatal(true);
  }

  std::u16string GetTypeName() const override { return u"NTPARTREADFILE"; }
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }
  Lines Describe(DescriptionStyle) const override {
    const std::u16string text = platform::SystemErrorText(GetError());
    return {text.empty() ? u"Unknown NTPartitionReadFile error" : text};
  }
};

bool Succeeded(platform::SystemError error, int32_t line) {
  if (error != platform::kSuccess) ERRAdd(CNTPartitionReadFileError(line, error));
  return error == platform::kSuccess;
}

}  // namespace

CNTPartitionReadFile::CNTPartitionReadFile(int32_t drive_index, VolumeLock lock) : lock_(lock) {
  const bool is_letter = drive_index >= 0 && drive_index < kDriveLetterCount;
  if (Succeeded(is_letter ? FindVolumeDevice(drive_index, &device_) : platform::kErrorInvalidName,
                __LINE__))
    Probe();
}

CNTPartitionReadFile::CNTPartitionReadFile(platform::VolumeDevice device, VolumeLock lock)
    : device_(std::move(device)), lock_(lock) {
  Probe();
}

void CNTPartitionReadFile::Probe() {
  usable_ = Open() == kFileOk;
  Close();
}

std::unique_ptr<PFile> CNTPartitionReadFile::Clone() {
  auto clone = std::make_unique<CNTPartitionReadFile>(device_, VolumeLock::Never);
  clone->lock_ = lock_;
  clone->lock_failure_reported_ = lock_failure_reported_;
  return clone;
}

FileError CNTPartitionReadFile::Open() {
  if (!Succeeded(volume_.Open(device_), __LINE__)) return kFileFailed;
  if (position_ > volume_.size() || volume_.sector_size() == 0) {  // the medium was changed
    Close();
    return kFileFailed;
  }
  if (lock_ == VolumeLock::Never) return kFileOk;
  const platform::SystemError error = volume_.Lock();
  if (!lock_failure_reported_) lock_failure_reported_ = !Succeeded(error, __LINE__);
  return kFileOk;
}

FileError CNTPartitionReadFile::Close() {
  volume_.Close();
  return kFileOk;
}

FileError CNTPartitionReadFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer || !read) return kFileFailed;
  *read = 0;
  if (count == 0) return kFileOk;
  if (!volume_.is_open() && Open() != kFileOk) return kFileFailed;

  const std::span out(static_cast<uint8_t*>(buffer),
                      std::min<uint64_t>(count, volume_.size() - position_));
  while (*read < out.size()) {
    const uint32_t piece = ReadPiece(out.subspan(*read));
    if (piece == 0) return kFileFailed;
    position_ += piece;
    *read += piece;
  }
  return kFileOk;
}

uint32_t CNTPartitionReadFile::ReadPiece(std::span<uint8_t> out) {
  const uint32_t sector_size = volume_.sector_size();
  const uint32_t offset = position_ % sector_size;
  const auto read = [&](std::span<uint8_t> sectors, uint32_t needed) {
    uint32_t moved = 0;
    const auto error = volume_.ReadAt(position_ - offset, sectors.data(), sectors.size(), &moved);
    const bool cut_short = error == platform::kSuccess && moved < needed;
    return Succeeded(cut_short ? platform::kErrorEndOfFile : error, __LINE__);
  };

  if (offset == 0 && out.size() >= sector_size) {
    const uint32_t whole = out.size() - out.size() % sector_size;
    return read(out.first(whole), whole) ? whole : 0;
  }
  const uint32_t part = std::min<size_t>(sector_size - offset, out.size());
  std::vector<uint8_t> sector(sector_size);
  if (!read(sector, offset + part)) return 0;
  std::copy_n(sector.begin() + offset, part, out.begin());
  return part;
}

FileError CNTPartitionReadFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = position_;
  return kFileOk;
}

FileError CNTPartitionReadFile::GetSize(uint64_t* size) {
  if (!size) return kFileFailed;
  *size = volume_.size();
  return kFileOk;
}

// A position before the start wraps around, far beyond the end.
FileError CNTPartitionReadFile::Seek(SeekOrigin origin, int64_t offset) {
  switch (origin) {
    case SeekOrigin::None: return kFileOk;
    case SeekOrigin::Start: return SetPosition(offset);
    case SeekOrigin::End: return SetPosition(volume_.size() - offset);
    case SeekOrigin::Current: return SetPosition(position_ + offset);
  }
  return kFileFailed;
}

FileError CNTPartitionReadFile::SetPosition(uint64_t position) {
  if (position > volume_.size()) return kFileFailed;
  position_ = position;
  return kFileOk;
}

std::unique_ptr<PFile> CreatePartitionReadFile(int32_t drive_index, VolumeLock lock) {
  return std::make_unique<CNTPartitionReadFile>(drive_index, lock);
}

}  // namespace vorx
