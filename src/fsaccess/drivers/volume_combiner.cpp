/*
 * Wraps a driver so that several volumes describing the same files appear as one. The Combination
 * is built once, when the wrapper is created: it holds all volumes, picks the preferred one and
 * indexes the files of all. The combined volumes and their entries only refer to it, so the
 * wrapper must outlive them. A driver with fewer than two volumes is passed through without one.
 */
#include "fsaccess/drivers/volume_combiner.h"

#include "fsaccess/drivers/combined_entry.h"
#include "fsaccess/drivers/preferred_volume.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

// What all objects of a combined volume share.
struct Combination {
  explicit Combination(IVorxMediumDriver& driver) {
    const int32_t preferred_index = FindPreferredVolume(driver);
    std::vector<IVorxFileSystemVolume*> others;
    for (int32_t i = 0; i < driver.GetVolumeCount(); ++i) {
      // The vector may move its pointers as it grows, but not the volumes, so the raw pointers
      // taken here stay good. A null volume keeps its place and is otherwise ignored.
      IVorxFileSystemVolume* const volume = volumes.emplace_back(driver.GetVolume(i)).get();
      if (volume == nullptr) continue;
      // Runs in volume order, so for a type that several volumes offer the first volume counts,
      // not the preferred one.
      extensions.AddFrom(*volume);
      if (i == preferred_index) {
        preferred = volume;
      } else {
        others.push_back(volume);
      }
    }
    // Waits for the loop to end, because every other volume must be known. This walks the whole
    // tree of each volume, so creating the wrapper can take long.
    if (preferred != nullptr) files.emplace(*preferred, others);
  }

  std::vector<VorxPtr<IVorxFileSystemVolume>> volumes;
  IVorxFileSystemVolume* preferred = nullptr;
  BorrowedExtensions<IVorxFileSystemVolume, IVorxFileSystemVolumeExtension> extensions;
  // Declared after the volumes, so that the cloned entries in it are destroyed before the volumes
  // they come from.
  std::optional<FileDescriptions> files;
};

class CCombinedVolume final : public VorxImplements<IVorxFileSystemVolume> {
 public:
  // Needs a Combination with a preferred volume; `files` is then set as well. GetVolume() creates
  // this object only in that case.
  explicit CCombinedVolume(const Combination& all) : all_(all) {}

  VorxFSVolumeType GetType() override { return VorxFSVolumeType::Combined; }
  const VORX_WCHAR* GetName() override { return all_.preferred->GetName(); }
  int32_t GetExtensionCount() override { return all_.extensions.GetCount(); }
  IVorxFileSystemVolumeExtension* GetExtension(int32_t index) override {
    return all_.extensions.Get(index);
  }
  IVorxFileSystemVolumeExtension* FindExtension(VorxFSExtensionsType type) override {
    return all_.extensions.Find(type);
  }

  IVorxFileSystemEntry* GetRootEntry() override {
    VorxPtr<IVorxFileSystemEntry> root(all_.preferred->GetRootEntry());
    return root ? new CCombinedFileEntry(std::move(root), *all_.files) : nullptr;
  }

 private:
  const Combination& all_;
};

class CVolumeCombiner final : public VorxImplements<IVorxMediumDriver> {
 public:
  explicit CVolumeCombiner(VorxPtr<IVorxMediumDriver> driver) : driver_(std::move(driver)) {
    if (driver_->GetVolumeCount() > 1) combination_.emplace(*driver_);
  }

  int32_t GetVolumeCount() override {
    // The comparison becomes 1 or 0: a combination counts as one volume, or as none when the
    // driver gave only null volumes.
    return combination_ ? combination_->preferred != nullptr : driver_->GetVolumeCount();
  }

  IVorxFileSystemVolume* GetVolume(int32_t /*index*/) override {
    if (GetVolumeCount() == 0) return nullptr;
    // The index is ignored, as there is at most one volume. Each call makes a new combined volume
    // over the same shared data.
    return combination_ ? new CCombinedVolume(*combination_) : driver_->GetVolume(0);
  }

  int32_t GetExtensionCount() override { return 0; }
  IVorxFileSystemMediumExtension* GetExtension(int32_t) override { return nullptr; }
  IVorxFileSystemMediumExtension* FindExtension(VorxFSExtensionsType) override { return nullptr; }

 private:
  // Declared before the combination, so the driver is still there while the volumes taken from it
  // are destroyed.
  const VorxPtr<IVorxMediumDriver> driver_;
  std::optional<Combination> combination_;  // none for fewer than two volumes
};

}  // namespace

VorxPtr<IVorxMediumDriver> CombineVolumes(VorxPtr<IVorxMediumDriver> driver) {
  // The constructor uses the driver at once, so null is answered here.
  return driver ? MakeVorxPtr<CVolumeCombiner>(std::move(driver)) : nullptr;
}

}  // namespace vorx
