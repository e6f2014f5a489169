/*
 * Keeps the R to W symbols in a file of their own, one record of fixed size for each block.
 */
#include "tests/support/simulated_drive/device/rw_channels.h"

#include <algorithm>

namespace vorx::test {
namespace {

uint64_t OffsetOf(int32_t block) { return uint64_t(block) * cd::kRwBlockSize; }

}  // namespace

void KeepRwChannels(const DiscFiles& files, int32_t block, const cd::RwBlock& rw) {
  if (block < 0) return;  // before block 0 the disc is not kept
  const bool empty = std::ranges::all_of(rw, [](uint8_t symbol) { return symbol == 0; });
  // An empty block within the file is still written, as it may replace older symbols.
  if (empty && files.rw.block_count() <= static_cast<uint32_t>(block)) return;
  files.rw.Write(OffsetOf(block), rw);
}

cd::RwBlock RwChannelsOf(const DiscFiles& files, int32_t block) {
  cd::RwBlock rw{};
  if (block >= 0) files.rw.Read(OffsetOf(block), rw);
  return rw;
}

void ClearRwChannels(const DiscFiles& files) {
  // Closed first, since some platforms refuse to remove an open file.
  files.rw.Close();
  std::error_code missing;
  std::filesystem::remove(files.rw.path(), missing);
}

}  // namespace vorx::test
