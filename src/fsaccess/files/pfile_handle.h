#pragma once

#include <memory>

#include "foundation/files/pfile.h"
#include "vorx/file_system.h"

namespace vorx {

// A PFile as a handle that can be given to an application. No exception leaves it.
class CPFileVorxFileSystemFileHandle final : public VorxImplements<IVorxFileSystemFileHandle> {
 public:
  // `storage` is whatever the file depends on; it is let go after the file.
  explicit CPFileVorxFileSystemFileHandle(std::unique_ptr<PFile> file,
                                          std::shared_ptr<void> storage = nullptr)
      : storage_(std::move(storage)), file_(std::move(file)) {}

  int64_t Read(void* buffer, uint64_t count) override;
  // An unknown origin moves nothing.
  int64_t Seek(int64_t offset, FSSeekOrigin origin) override;
  FSResult TakeError() override;

 private:
  const std::shared_ptr<void> storage_;
  const std::unique_ptr<PFile> file_;
  FSResult error_ = FSResult::Ok;
};

}  // namespace vorx
