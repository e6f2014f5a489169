#include "compilation/data/track_image.h"

#include <memory>

#include "compilation/data/generator_pfile.h"
#include "compilation/data/size_estimates.h"
#include "compilation/data/track_conversion.h"
#include "compilation/tracks/import_info.h"
#include "contracts/progress.h"
#include "core/devices/device_handle.h"
#include "core/devices/recorder_info.h"
#include "fsaccess/files/pfile_handle.h"
#include "support/errors/text_error.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

// What a generator file refers to.
struct CFSStorage {
  CDummyProgress progress;
  CAPIIsoCompilation compilation;
};

DataPart Convert(CVorxIsoTrack* track, const TRACK_BUILD_OPTIONS& options, CFSStorage& storage) {
  return CreateApiIsoCompilation({.track = track,
                                  .container = options.container,
                                  .container_flags = options.containerFlags,
                                  .session = options.session},
                                 storage.compilation);
}

// Where the session after the imported one will begin on the disc in the drive.
std::optional<TargetDisc> FindNextSession(const CAPISessionVolumeInfo& session, CDRDriver& driver) {
  auto start = static_cast<int32_t>(session.patch_value);
  MediumTypes media;
  DriveError error = driver.GetMediumTypes(media);
  if (error == DriveError::Ok && start == 0) {
    error = driver.GetNextWritableAddress(TRM_DATA_MODE1, AddressMethod::TrackAtOnce, start);
  }
  if (error == DriveError::Ok) return TargetDisc{static_cast<uint32_t>(start), media.in_drive};
  driver.ReportError(u"VorxAPIBurnFS", __LINE__, error);
  return std::nullopt;
}

std::unique_ptr<CGeneratorPFile> MakeGeneratorFile(const DataPart& part,
                                                   const TRACK_BUILD_OPTIONS& options,
                                                   CProgress& progress) {
  if (part.compilation == nullptr) return nullptr;
  CDRDriver* const driver = options.device ? FromHandle(options.device)->GetDriver() : nullptr;
  if (driver == nullptr) {
    AddVisibleError(u"The image of a track can only be made for an open device.");
    return nullptr;
  }
  // The boot image may outlive `progress`, in a container.
  if (!PrepareApiIsoCompilationForBurn(*part.compilation, nullptr, part.flags, driver,
                                       options.mediumType)) {
    return nullptr;
  }
  const bool disc_at_once = options.generatorFlags & VORX_BUILD_DISC_AT_ONCE;
  const CTransferSettings settings{
      .recorders = {driver},
      .write_mode = disc_at_once ? WriteMode::DiscAtOnce : WriteMode::TrackAtOnce,
      .close_disc = (options.generatorFlags & VORX_BUILD_CLOSE_DISC) != 0};
  const std::u16string module = part.compilation->GetGeneratorLibraryName(&settings, &progress);
  if (module.empty()) return nullptr;

  auto file = std::make_unique<CGeneratorPFile>(&progress, module, 0, *part.compilation, settings);
  if (options.session != nullptr) {
    const std::optional<TargetDisc> target = FindNextSession(*options.session, *driver);
    if (!target) return nullptr;
    file->SetTarget(*target);
  }
  return file;
}

std::optional<uint64_t> CountBlocks(CGeneratorPFile* image) {
  uint64_t size = 0;
  uint32_t block_size = 0;
  if (image == nullptr || image->GetSize(&size) != kFileOk ||
      image->GetBlockSize(&block_size) != kFileOk) {
    return std::nullopt;
  }
  return size / block_size;
}

}  // namespace

std::optional<uint64_t> EstimateTrackSize(CVorxIsoTrack* track, uint32_t what,
                                          const TRACK_BUILD_OPTIONS& options) {
  CFSStorage storage;
  const DataPart part = Convert(track, options, storage);
  if (part.compilation == nullptr) return std::nullopt;
  if (what & VORX_ESTIMATE_EXACT) {
    return CountBlocks(MakeGeneratorFile(part, options, storage.progress).get());
  }
  uint64_t blocks = 0;
  if (what & VORX_ESTIMATE_DATA) {
    blocks += SumNewItemSizes(*part.compilation->GetRootItem()).allocated / kDataBlockSize;
  }
  if (what & VORX_ESTIMATE_STRUCTURES) blocks += EstimateMetadataBlocks(*part.compilation);
  return blocks;
}

VorxPtr<IVorxFileSystemFileHandle> OpenTrackImage(CVorxIsoTrack* track,
                                                  const TRACK_BUILD_OPTIONS& options,
                                                  uint64_t& size) {
  auto storage = std::make_unique<CFSStorage>();
  std::unique_ptr<CGeneratorPFile> image =
      MakeGeneratorFile(Convert(track, options, *storage), options, storage->progress);
  if (!image || image->GetSize(&size) != kFileOk) return nullptr;
  return MakeVorxPtr<CPFileVorxFileSystemFileHandle>(std::move(image), std::move(storage));
}

}  // namespace vorx
