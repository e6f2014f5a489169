#include "compilation/boot/isolinux_boot_image.h"

#include <algorithm>
#include <array>

#include "foundation/bytes/endian.h"
#include "foundation/files/portable_file.h"

namespace vorx {
namespace {

// CLI, then a far jump over the table: to 7C40h in early loaders, to 7C6Ch in those that also boot
// from a hard disk.
using Signature = std::array<uint8_t, 4>;
constexpr Signature kEarlySignature = {0xFA, 0xEA, 0x40, 0x7C};
constexpr Signature kHybridSignature = {0xFA, 0xEA, 0x6C, 0x7C};

// The boot information table.
constexpr size_t kPrimaryDescriptorAt = 8;
constexpr size_t kFileBlockAt = 12;
constexpr size_t kFileLengthAt = 16;
constexpr size_t kChecksumAt = 20;
constexpr size_t kReservedAt = 24;
constexpr size_t kTableEnd = 34;
constexpr size_t kChecksummedFrom = 64;

}  // namespace

bool IsIsolinuxImage(PFile* file) {
  uint64_t position = 0;
  if (file == nullptr || file->GetError() != kFileOk || file->GetPosition(&position) != kFileOk) {
    return false;
  }
  Signature start{};
  uint32_t read = 0;
  const bool whole = file->Seek(SeekOrigin::Start, 0) == kFileOk &&
                     file->Read(start.data(), sizeof start, &read) == kFileOk &&
                     read == sizeof start;
  file->Seek(SeekOrigin::Start, static_cast<int64_t>(position));
  return whole && (start == kEarlySignature || start == kHybridSignature);
}

bool IsIsolinuxImageFile(std::u16string_view path) {
  CPortableFile file(path, OpenMode::Read);
  return IsIsolinuxImage(&file);
}

uint32_t CIsolinuxBootImagePFile::ComputeBootChecksum() const {
  const std::span<const uint8_t> image = bytes();
  uint32_t sum = 0;
  for (size_t at = kChecksummedFrom; at < image.size(); ++at) {
    sum += uint32_t{image[at]} << 8 * (at % sizeof sum);
  }
  return sum;
}

bool CIsolinuxBootImagePFile::PatchBootInfoTable(uint32_t primary_descriptor_block,
                                                 uint32_t file_block) {
  const std::span<uint8_t> image = bytes();
  if (image.size() < kTableEnd) return false;
  WriteLittleEndian32(&image[kPrimaryDescriptorAt], primary_descriptor_block);
  WriteLittleEndian32(&image[kFileBlockAt], file_block);
  WriteLittleEndian32(&image[kFileLengthAt], static_cast<uint32_t>(image.size()));
  WriteLittleEndian32(&image[kChecksumAt], ComputeBootChecksum());
  std::fill(image.begin() + kReservedAt, image.begin() + kTableEnd, 0);
  return true;
}

}  // namespace vorx
