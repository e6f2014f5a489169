// The builder of hard-disk backups.
#include "burn/call/compilation_builder.h"
#include "core/errors/error_texts.h"
#include "imagecopy/backup/hard_disk_backup.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// A backup onto a DVD is written at once.
constexpr VORX_MEDIA_TYPE kAtOnceMedia = VORX_MEDIA_DVD_ANY;
constexpr uint64_t kDataBlockSize = 2048;

// What the blank disc in the recorder takes, when it tells.
std::optional<uint64_t> RoomOnDisc(CDRDriver& driver) {
  const ScopedErrorRollback quiet;
  DiscCapacity capacity;
  int32_t used = 0;
  if (driver.GetCapacity(capacity) != DriveError::Ok ||
      driver.ReadDiscStatus(used) != DriveError::Ok || capacity.usable <= used) {
    return std::nullopt;
  }
  return uint64_t(capacity.usable - used) * kDataBlockSize;
}

class BackupBuilder final : public CompilationBuilder {
 public:
  explicit BackupBuilder(const BurnRequest& request)
      : request_(request), record_(*static_cast<const VORX_WRITE_BACKUP*>(request.record)) {}

  uint32_t AdjustFlags(uint32_t flags) const override {
    return request_.media & kAtOnceMedia ? flags | VORX_BURN_DISC_AT_ONCE : flags;
  }

  BuiltCompilation Build(BurnSettings& settings) override {
    const bool to_discs = !(record_.flags & VORX_BACKUP_TO_HARD_DISK);
    // The backup proposes to verify its discs; the caller's flag decides.
    const bool verify = settings.verify;
    backup_ = CreateHarddiskBackupCompilation(
        record_, settings, to_discs ? RoomOnDisc(request_.driver) : std::nullopt);
    settings.verify = verify;
    if (!backup_) {
      AddTextError(u"Unable to create compilation", kApiErrorSource, __LINE__);
      return {};
    }
    return {backup_->get()};
  }

 private:
  const BurnRequest& request_;
  const VORX_WRITE_BACKUP& record_;
  std::optional<HardDiskBackup> backup_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeBackupBuilder(const BurnRequest& request) {
  return std::make_unique<BackupBuilder>(request);
}

}  // namespace vorx
