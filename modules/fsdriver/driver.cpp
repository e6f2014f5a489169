/*
 * Turns the file systems that a format finds on a track into the driver objects that a caller
 * sees. CreateDriver() opens a Medium and builds a Driver, whose Mount() wraps each file system in
 * a NodeTree. GetVolume() puts a new Volume over one of these trees, and its root Entry leads on
 * to the files. Volumes and entries share ownership of their tree, so they keep working after a
 * later Mount() has replaced the driver's list.
 */
#include "modules/fsdriver/driver.h"

#include <exception>
#include <utility>

#include "contracts/file_system/volume_snapshots.h"
#include "modules/fsdriver/entry.h"
#include "modules/fsdriver/sessions_extension.h"
#include "modules/fsdriver/write_extensions.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {
namespace {

VorxPtr<IVorxFileSystemVolumeExtension> MakePropertiesExtension(VolumeProperties properties) {
  return MakeVorxPtr<CCloneVorxFSVolumeExtProperties>(
      vorx::VolumeProperties{.file_names = properties.max_name_length,
                             .date_accuracy = properties.date_accuracy,
                             .file_sizes = properties.file_size_bits,
                             .rank = properties.rank});
}

class Volume final : public CExtensionCollector<VorxImplements<IVorxFileSystemVolume>,
                                                IVorxFileSystemVolumeExtension> {
 public:
  explicit Volume(std::shared_ptr<NodeTree> tree)
      : tree_(std::move(tree)), name_(file_system().GetName()) {
    AddExtension(MakePropertiesExtension(file_system().GetProperties()));
    VolumeExtensions extensions;
    file_system().AddVolumeExtensions(&extensions);
    for (auto& extension : extensions) AddExtension(std::move(extension));
    // Templates for new entries make sense only where something can be written. FindExtension()
    // relies on this condition too.
    if (file_system().GetWriter()) AddExtension(MakeTemplateExtension());
  }

  VorxFSVolumeType GetType() override { return file_system().GetKind(); }
  const VORX_WCHAR* GetName() override { return name_.c_str(); }
  IVorxFileSystemEntry* GetRootEntry() override { return new Entry(tree_, tree_->root()); }

  // Most extensions stay owned by this volume, but the one for templates passes to the caller, who
  // gets a new object each time. The collector's own one only shows that the volume is writable.
  IVorxFileSystemVolumeExtension* FindExtension(VorxFSExtensionsType type) override {
    IVorxFileSystemVolumeExtension* found = CExtensionCollector::FindExtension(type);
    const bool goes_to_caller = found && type == IVorxFSVolumeExtEntryTemplates::kType;
    return goes_to_caller ? MakeTemplateExtension().release() : found;
  }

 private:
  FileSystem& file_system() const { return tree_->file_system(); }

  // Must stay declared before `name_`, whose initializer already reads the file system through it.
  std::shared_ptr<NodeTree> tree_;
  std::u16string name_;
};

class Driver final : public CExtensionCollector<VorxImplements<IVorxMediumDriver>,
                                                IVorxFileSystemMediumExtension> {
 public:
  Driver(const Medium& medium, VolumeFinder find_volumes) : find_volumes_(find_volumes) {
    // A failed mount leaves `trees_` empty, which CreateDriver() recognizes by the volume count of
    // 0. After a successful one, front() has a tree to return.
    if (!Mount(medium)) return;
    if (auto sessions = trees_.front()->file_system().GetVirtualSessions()) {
      // The copy of `medium` is the one first opened, so each session start is applied to that and
      // not to the session mounted before.
      AddExtension(MakeSessionsExtension(std::move(*sessions), [this, medium](uint64_t start) {
        return Mount(medium.WithTrackStart(start));
      }));
    }
  }

  int32_t GetVolumeCount() override { return static_cast<int32_t>(trees_.size()); }

  IVorxFileSystemVolume* GetVolume(int32_t index) override {
    return index >= 0 && index < GetVolumeCount() ? new Volume(trees_[index]) : nullptr;
  }

 private:
  // Keeps the present volumes when it finds none.
  bool Mount(const Medium& track) {
    // On the heap and shared by the trees, because the file systems refer to it for as long as
    // they live.
    const auto medium = std::make_shared<const Medium>(track);
    std::vector<std::shared_ptr<NodeTree>> trees;
    for (std::unique_ptr<FileSystem>& file_system : find_volumes_(*medium)) {
      trees.push_back(std::make_shared<NodeTree>(medium, std::move(file_system)));
    }
    if (trees.empty()) return false;
    trees_ = std::move(trees);
    return true;
  }

  VolumeFinder find_volumes_;
  std::vector<std::shared_ptr<NodeTree>> trees_;
};

}  // namespace

VorxPtr<IVorxMediumDriver> CreateDriver(IVorxFileSystemBlockAccess& access, int32_t track_index,
                                        VolumeFinder find_volumes) {
  try {
    const std::optional<Medium> medium = Medium::Open(access, track_index);
    if (!medium) return nullptr;
    auto driver = MakeVorxPtr<Driver>(*medium, find_volumes);
    return driver->GetVolumeCount() > 0 ? std::move(driver) : nullptr;
  } catch (const std::exception&) {
    return nullptr;  // a damaged volume can ask for any amount of memory
  }
}

}  // namespace vorx::fsdriver
