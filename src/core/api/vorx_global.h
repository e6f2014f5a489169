#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "contracts/progress.h"
#include "core/api/engine_settings.h"
#include "core/devices/drive_list.h"
#include "core/locking/drive_locker.h"
#include "core/versions/interface_version.h"
#include "support/media_type.h"
#include "support/settings.h"

namespace vorx {

class CVorxPnP;

// The settings object: the engine's settings and the services that all its parts share. Its only
// instance is the base of the API object (see GetVorxAPI()). It stores nothing: a read by section
// and key answers the default, and a write is dropped.
class CVorxGlobal : public CVorxPortab {
 public:
  // Registers the object for GetVorxPortab().
  CVorxGlobal();
  ~CVorxGlobal() override;

  // `data_folder` may be empty.
  void StartUp(std::u16string_view data_folder);
  // Closes all drives and empties every thread's error list.
  void ShutDown();

  int32_t GetInt(std::u16string_view section, std::u16string_view key,
                 int32_t default_value) override;
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view default_value) override;
  void SetInt(std::u16string_view, std::u16string_view, int32_t) override {}
  void SetString(std::u16string_view, std::u16string_view, std::u16string_view) override {}

  EngineSettings& settings() { return settings_; }

  // The most blocks that a CD of that capacity may be overburnt to.
  uint32_t GetOverburnLimit(uint32_t capacity) const;

  static constexpr DISC_MEDIA_TYPE GetWritableMediumTypes() {
    return DISC_MEDIA_TYPE::CD | DISC_MEDIA_TYPE::DVD_ANY | DISC_MEDIA_TYPE::BD;
  }
  static constexpr DISC_MEDIA_TYPE GetReadableMediumTypes() { return DISC_MEDIA_TYPE::RECORDABLE; }

  CSourceDriveList& GetDriveList() { return drive_list_; }
  // The drives, with the list locked while the answer lives.
  LockedDrives LockDriveList() { return drive_list_.Lock(); }
  // Made and connected on first use.
  CSourceDriveInfo& GetImageRecorder();

  // Made on first use, by any thread.
  CDriveLocker& GetDriveLocker();

  // Made on first use, which starts the watching for drives and discs.
  CVorxPnP& GetPnP();

  CAbstractUnspecProgress& GetDummyProgress() { return dummy_progress_; }

  // Both are found once and then kept. The folder ends in a separator.
  std::u16string GetTempDirectory();
  std::u16string GetDefaultImagePath();

 private:
  EngineSettings settings_;
  CDummyUnspecProgress dummy_progress_;
  std::mutex drive_locker_mutex_;
  std::unique_ptr<CDriveLocker> drive_locker_;
  CSourceDriveList drive_list_;
  std::unique_ptr<CSourceDriveInfo> image_recorder_;
  std::unique_ptr<CVorxPnP> pnp_;  // its threads use the locker and the list
  std::u16string temp_directory_;
  std::u16string default_image_path_;
};

enum class TempFileResult { Ok = 0, NotEnoughSpace = -2, NoName = -3 };

// Makes an empty file in the temporary folder, if that has room for `required_size` bytes. The
// caller removes it.
TempFileResult MakeTempFileName(std::u16string& name, uint64_t required_size);

// Where a product of this generation keeps its settings below HKEY_CURRENT_USER. A version that is
// about to become the next one (x.98, x.99) already counts as that.
std::u16string GetSettingsRegistryPath(std::u16string_view product = u"Vorx Disc Writer",
                                       const InterfaceVersion& version = kLibraryVersion);

}  // namespace vorx
