#include "burn/job/cache_file.h"

#include "foundation/files/buffered_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/volumes.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

constexpr uint64_t kFewestClusters = 5;

class CacheFile final : public CWinPFile {
 public:
  explicit CacheFile(std::u16string_view path) : CWinPFile(path, FileMode::ReadWrite) {}
  ~CacheFile() override { Delete(); }
};

}  // namespace

uint64_t GetCacheLimit(std::u16string_view folder, uint64_t reserve) {
  uint32_t sectors = 0, sector_size = 0, free = 0, total = 0;
  if (!GetDiskFreeClusters(folder, &sectors, &sector_size, &free, &total)) return 0;
  const uint64_t cluster_size = uint64_t{sectors} * sector_size;
  const uint64_t reserved = reserve / cluster_size;
  return free >= reserved + kFewestClusters ? (free - reserved) * cluster_size : 0;
}

std::unique_ptr<PFile> CreateCacheFile(std::u16string_view folder) {
  const ScopedErrorRollback quiet;
  const std::u16string path = CreateEmptyTempFile(folder, u"VORX");
  if (path.empty()) return nullptr;
  auto file = std::make_unique<CacheFile>(path);
  return file->GetError() == kFileOk ? std::move(file) : nullptr;
}

}  // namespace vorx
