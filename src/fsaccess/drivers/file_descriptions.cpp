/*
 * Indexes the files of each volume by the location of their data, then uses that index to match an
 * entry of the main volume with its counterparts. The walks happen in the constructor; Of() only
 * searches the maps. Its results point to clones held here, so they must not outlive this object.
 */
#include "fsaccess/drivers/file_descriptions.h"

#include "fsaccess/drivers/entry_walk.h"

namespace vorx {
namespace {

bool HasData(IVorxFileSystemEntry& entry) { return !entry.IsDirectory() && entry.GetSize() > 0; }

std::optional<VolumeProperties> PropertiesOf(IVorxFileSystemVolume& volume) {
  const auto* extension = FindExtensionOf<IVorxFSVolumeExtProperties>(volume);
  if (extension == nullptr) return std::nullopt;
  return VolumeProperties{.file_names = extension->GetFileNameProperty(),
                          .date_accuracy = extension->GetDateAccuracy(),
                          .file_sizes = extension->GetFileSizeProperty()};
}

}  // namespace

FileDescriptions::Volume::Volume(IVorxFileSystemVolume& volume) : properties(PropertiesOf(volume)) {
  const auto collect = [&](IVorxFileSystemEntry& entry) {
    if (HasData(entry)) {
      const auto [place, is_first] = files.try_emplace(entry.GetLocation());
      // A second file at the same place clears the entry but leaves the key. Three files at
      // location 100 thus give a clone, null and null; with the key erased, the third would pass
      // for the only one.
      place->second.reset(is_first ? entry.Clone() : nullptr);
    }
    return true;
  };
  WalkVolume(collect, &volume);
}

IVorxFileSystemEntry* FileDescriptions::Volume::FileAt(uint64_t location) const {
  const auto found = files.find(location);
  return found != files.end() ? found->second.get() : nullptr;
}

FileDescriptions::FileDescriptions(IVorxFileSystemVolume& main,
                                   const std::vector<IVorxFileSystemVolume*>& others)
    : main_(main) {
  others_.reserve(others.size());
  for (IVorxFileSystemVolume* volume : others) others_.emplace_back(*volume);
}

std::vector<FileDescription> FileDescriptions::Of(IVorxFileSystemEntry& entry) const {
  std::vector<FileDescription> descriptions;
  // Folders, empty files and files that share their location within the main volume skip the
  // search and are described by themselves alone.
  if (HasData(entry) && main_.FileAt(entry.GetLocation())) {
    for (const Volume& volume : others_) {
      if (IVorxFileSystemEntry* file = volume.FileAt(entry.GetLocation()))
        descriptions.push_back({file, volume.properties});
    }
  }
  // Added in every case, so the result is never empty; callers that pick a maximum rely on that.
  descriptions.push_back({&entry, main_.properties});
  return descriptions;
}

}  // namespace vorx
