/*
 * Brings up and takes down the services that the engine's parts share, and makes several of them
 * on first use. StartUp() creates the device handle container, loads the settings and routes file
 * errors to the main error reporter; ShutDown() undoes this in an order that follows who uses
 * what. Reads by section and key hand the default back, so the default image path, for one, is the
 * path worked out here.
 */
#include "core/api/vorx_global.h"

#include "contracts/module_names.h"
#include "core/api/vorx_api.h"
#include "core/audio/audio_plugin_manager.h"
#include "core/pnp/plug_and_play.h"
#include "foundation/files/file_error.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/volumes.h"
#include "platform/format.h"
#include "support/scsi/device_handle.h"

namespace vorx {

CVorxGlobal::CVorxGlobal() { SetVorxPortab(this); }

// Defined here because the header only declares CVorxPnP, and deleting it needs the full type.
CVorxGlobal::~CVorxGlobal() = default;

void CVorxGlobal::StartUp(std::u16string_view data_folder) {
  CreateDeviceHandleContainer();
  settings_.data_folder = WithTrailingSeparator(data_folder);
  settings_.Load(*this);
  SetPortableFileErrorSink(&CVorxMainErrorReporter::Shared());
}

void CVorxGlobal::ShutDown() {
  UnloadAudioPluginManager();
  // The watcher goes before the drive list and the locker, which its threads use. The list is
  // cleared while the device handle container still exists.
  pnp_.reset();
  drive_list_.Clear();
  DestroyDeviceHandleContainer();
  image_recorder_.reset();
  drive_locker_.reset();
  SetPortableFileErrorSink(nullptr);
  ERRClearErrorsComplete();
}

int32_t CVorxGlobal::GetInt(std::u16string_view, std::u16string_view, int32_t default_value) {
  return default_value;
}

std::u16string CVorxGlobal::GetString(std::u16string_view, std::u16string_view,
                                      std::u16string_view default_value) {
  return std::u16string(default_value);
}

uint32_t CVorxGlobal::GetOverburnLimit(uint32_t capacity) const {
  const OverburnSettings& overburn = settings_.overburn;
  // With a relative margin of 1000, a capacity of 360000 gives 361000. An absolute limit ignores
  // the capacity.
  return overburn.relative ? capacity + overburn.margin : overburn.absolute_size;
}

CSourceDriveInfo& CVorxGlobal::GetImageRecorder() {
  if (!image_recorder_) {
    image_recorder_ = std::make_unique<CSourceDriveInfo>(RecorderIdentity{
        .name = u"Image Recorder",
        .driver_name = std::u16string(kImageRecorderModule),
        .host = VORX_IMAGE_RECORDER_HOST,
    });
    image_recorder_->Connect();
  }
  return *image_recorder_;
}

CDriveLocker& CVorxGlobal::GetDriveLocker() {
  std::lock_guard lock(drive_locker_mutex_);
  if (!drive_locker_) drive_locker_ = std::make_unique<CDriveLocker>();
  return *drive_locker_;
}

CVorxPnP& CVorxGlobal::GetPnP() {
  if (!pnp_) pnp_ = std::make_unique<CVorxPnP>(*this);
  return *pnp_;
}

std::u16string CVorxGlobal::GetTempDirectory() {
  // The qualifier picks the free function; without it the member would call itself.
  if (temp_directory_.empty()) temp_directory_ = vorx::GetTempDirectory();
  return temp_directory_;
}

std::u16string CVorxGlobal::GetDefaultImagePath() {
  if (default_image_path_.empty()) {
    std::u16string documents;
    const std::u16string path = GetSpecialFolder(SpecialFolder::Documents, &documents)
                                    ? JoinPath(documents, u"TempImage.vrn")
                                    : JoinPath(GetDefaultRootPath(), u"Image.vrn");
    default_image_path_ = GetString(u"Settings", u"DefaultImagePath", path);
  }
  return default_image_path_;
}

TempFileResult MakeTempFileName(std::u16string& name, uint64_t required_size) {
  const std::u16string folder = GetVorxAPI().GetTempDirectory();
  // Checked before the file is made, so a refusal leaves nothing on the disk and `name` unchanged.
  // Exactly enough space passes.
  if (required_size > GetFreeDiskSpace(folder)) return TempFileResult::NotEnoughSpace;
  name = CreateEmptyTempFile(folder, u"VORTMP");
  return name.empty() ? TempFileResult::NoName : TempFileResult::Ok;
}

std::u16string GetSettingsRegistryPath(std::u16string_view product,
                                       const InterfaceVersion& version) {
  constexpr uint16_t kFirstPreviewMinor = 98;
  // Version 11.98 gives 11 + 1, so "Vorx 12"; 11.97 stays with "Vorx 11".
  const int generation = version.parts[0] + (version.parts[1] >= kFirstPreviewMinor ? 1 : 0);
  return FormatStringW(u"Software\\Vorx\\Vorx %d\\%s", generation, product);
}

}  // namespace vorx
