/*
 * Rebuilds a disk image from backup pieces and checks each piece against its own header on the
 * way. RestoreBackup opens the image once and hands that stream to DecodeOne for one piece after
 * another, which writes the blocks and answers an error text, empty for success. The first error
 * ends the work, and what was written before it stays in the image. Only after the last piece is
 * the image brought to its final length.
 */
#include "tests/support/backup_decoder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorx::test {
namespace {

// The piece header, little-endian.
constexpr size_t kMagic = 0;
constexpr size_t kHeaderSize = 4;
constexpr size_t kVersion = 8;
constexpr size_t kMode = 12;
constexpr size_t kPieceStart = 34;   // in 512-byte sectors
constexpr size_t kPieceLength = 38;  // likewise
constexpr size_t kBlockSize = 60;
constexpr uint32_t kExpectedVersion = 2000;
constexpr uint64_t kSector = 512;
constexpr size_t kRunRecord = 10;  // 8 bytes first block, 2 bytes block count

// Starts at the highest byte, so D0 07 00 00 gives 0x7D0 = 2000. Reading past the end throws,
// through at().
uint64_t Le(const std::string& bytes, size_t at, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

std::string DecodeOne(const std::filesystem::path& file_path, std::fstream& disk,
                      DecodedPiece& piece) {
  const std::string path = piece.name;
  std::ifstream file(file_path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 96 || bytes.compare(kMagic, 4, "VORX") != 0) return path + ": no header";
  if (Le(bytes, kVersion, 4) != kExpectedVersion) return path + ": another version";
  const uint64_t header = Le(bytes, kHeaderSize, 4);
  const uint64_t block_size = Le(bytes, kBlockSize, 2);
  // With the header no longer than the file, the subtraction below cannot wrap.
  if (header % 2048 != 0 || header > bytes.size() || block_size == 0) return path + ": bad header";
  piece.used_blocks_only = Le(bytes, kMode, 2) == 1;
  piece.first_byte = Le(bytes, kPieceStart, 4) * kSector;
  const uint64_t length = Le(bytes, kPieceLength, 4) * kSector;

  if (!piece.used_blocks_only) {
    if (bytes.size() - header != length) return path + ": its length is not that of its header";
    disk.seekp(piece.first_byte).write(bytes.data() + header, length);
    piece.blocks = length / block_size;
    return disk ? "" : path + ": cannot write";
  }
  for (size_t at = header;;) {
    if (at + kRunRecord > bytes.size()) return path + ": ends inside a run";
    const uint64_t first = Le(bytes, at, 8), count = Le(bytes, at + 8, 2);
    at += kRunRecord;
    if (first == UINT64_MAX && count == 0xFFFF) {
      if (at != bytes.size()) return path + ": goes on after its end";
      // For a piece of runs the header's length is that of the blocks held, without the unused
      // ones between them.
      if (piece.blocks * block_size != length) return path + ": holds other blocks than it says";
      return "";
    }
    if (count == 0 || at + count * block_size > bytes.size()) return path + ": a run is cut";
    // Runs count blocks from the start of the disk, not of the piece: block 10 of 4096 bytes goes
    // to byte 40960.
    disk.seekp(first * block_size).write(bytes.data() + at, count * block_size);
    at += count * block_size;
    piece.blocks += count;
  }
}

}  // namespace

std::string RestoreBackup(const std::vector<std::filesystem::path>& pieces,
                          const std::filesystem::path& disk_image, uint64_t disk_bytes,
                          std::vector<DecodedPiece>* decoded) {
  { std::ofstream create(disk_image, std::ios::binary | std::ios::app); }
  // This mode neither creates nor empties a file, hence the opening for append before it.
  std::fstream disk(disk_image, std::ios::binary | std::ios::in | std::ios::out);
  for (const std::filesystem::path& path : pieces) {
    DecodedPiece piece{.name = path.filename().string()};
    if (std::string error = DecodeOne(path, disk, piece); !error.empty()) return error;
    if (decoded) decoded->push_back(piece);
  }
  disk.close();
  std::error_code ignored;
  std::filesystem::resize_file(disk_image, disk_bytes, ignored);
  return ignored ? "cannot size " + disk_image.string() : "";
}

}  // namespace vorx::test
