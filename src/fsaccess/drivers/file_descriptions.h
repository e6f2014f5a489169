#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "contracts/file_system/volume_snapshots.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// A file as one volume has it.
struct FileDescription {
  IVorxFileSystemEntry* entry;
  std::optional<VolumeProperties> properties;  // of the volume
};

// Finds the files of one volume again in the others, by where their data lies. That says nothing of
// a file without data, nor of one that shares its data with another file of its volume.
class FileDescriptions {
 public:
  // Walks all the volumes. `main` is the one whose entries are looked up.
  FileDescriptions(IVorxFileSystemVolume& main, const std::vector<IVorxFileSystemVolume*>& others);

  // What the other volumes have of this entry, in their order, and last the entry itself.
  std::vector<FileDescription> Of(IVorxFileSystemEntry& entry) const;

 private:
  struct Volume {
    explicit Volume(IVorxFileSystemVolume& volume);
    Volume(Volume&&) = default;
    IVorxFileSystemEntry* FileAt(uint64_t location) const;

    std::optional<VolumeProperties> properties;
    std::map<uint64_t, VorxPtr<IVorxFileSystemEntry>> files;  // null where there are several
  };

  Volume main_;
  std::vector<Volume> others_;
};

}  // namespace vorx
