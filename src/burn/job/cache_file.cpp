#include "burn/job/cache_file.h"

#include "foundation/files/buffered_file.h"
#include "foundation/files/temp_files.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

class CacheFile final : public CWinPFile {
 public:
  explicit CacheFile(std::u16string_view path) : CWinPFile(path, FileMode::ReadWrite) {}
  ~CacheFile() override { Delete(); }
};

}  // namespace

std::unique_ptr<PFile> CreateCacheFile(std::u16string_view folder) {
  const ScopedErrorRollback quiet;
  const std::u16string path = CreateEmptyTempFile(folder, u"VORX");
  if (path.empty()) return nullptr;
  auto file = std::make_unique<CacheFile>(path);
  return file->GetError() == kFileOk ? std::move(file) : nullptr;
}

}  // namespace vorx
