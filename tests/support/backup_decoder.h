// Puts a sector-by-sector backup back together, as a restore would, knowing nothing but the
// layout of its piece files: each begins with a header that says which part of the disk follows,
// either every block of it or runs of used blocks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorx::test {

struct DecodedPiece {
  std::string name;
  bool used_blocks_only = false;
  uint64_t first_byte = 0;  // of the disk, where the piece's first block goes
  uint64_t blocks = 0;      // that the piece holds
};

// Writes the pieces' blocks into `disk_image`, which is made `disk_bytes` long and keeps what it
// holds elsewhere. The paths are as this program opens them. Each piece must be whole; else the
// answer is an error text of the piece.
std::string RestoreBackup(const std::vector<std::filesystem::path>& pieces,
                          const std::filesystem::path& disk_image, uint64_t disk_bytes,
                          std::vector<DecodedPiece>* decoded = nullptr);

}  // namespace vorx::test
