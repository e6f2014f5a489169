// Opens the files of a disc by their paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/files/pfile.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

class CDRDriver;

// Paths are names joined by '\', compared without regard to case; a name that matches exactly goes
// before one that does not. The folders along the last path are kept listed, so opening all files
// of a tree in its order reads each folder once. What the reader hands out must not outlive the
// medium.
class CVorxFileSystemCDReader {
 public:
  static constexpr int32_t kNoVolume = -1;

  // A drive, if given, is in its reader mode while the object lives.
  explicit CVorxFileSystemCDReader(IVorxMediumDriver& medium, CDRDriver* drive = nullptr);
  // Owns the medium, which may be null.
  explicit CVorxFileSystemCDReader(VorxPtr<IVorxMediumDriver> medium, CDRDriver* drive = nullptr);
  ~CVorxFileSystemCDReader();

  bool IsOpen() const { return medium_ != nullptr; }
  int32_t GetVolumeCount() const { return static_cast<int32_t>(volume_ids_.size()); }
  // The volume's VorxFSVolumeType, or kNoVolume.
  int32_t GetVolumeId(int32_t volume) const;

  // These answer null unless the path names a file.
  VorxPtr<IVorxFileSystemEntry> FindEntry(int32_t volume, std::u16string_view path);
  std::unique_ptr<PFile> OpenVolumeFile(int32_t volume, std::u16string_view path);

 private:
  class ReaderMode;
  class Listing;

  void ListVolumes();
  bool SelectVolume(int32_t volume);

  const std::unique_ptr<ReaderMode> reader_mode_;
  const VorxPtr<IVorxMediumDriver> owned_medium_;
  IVorxMediumDriver* const medium_;
  std::vector<int32_t> volume_ids_;
  int32_t current_volume_ = kNoVolume;
  std::vector<Listing> listings_;  // from the current volume's root down
};

}  // namespace vorx
