/*
 * Presents a FAT volume as a tree of nodes. FindVolumes parses the first sector of the track and,
 * if it holds a boot sector, wraps it in a FatFileSystem. MakeRoot gives the starting node,
 * ReadFolder turns directory entries into child nodes, and GetExtents maps a file to its places on
 * the medium. Reading and the writer share one Volume, and thus one cached table.
 */
#include "modules/fat/reader/fat_file_system.h"

#include <algorithm>

#include "modules/fat/reader/volume_editor.h"
#include "platform/code_page.h"

namespace vorx::fat {
namespace {

class FatFileSystem final : public fsdriver::FileSystem {
 public:
  FatFileSystem(const fsdriver::Medium& medium, BootSector boot)
      : volume_(medium, std::move(boot)), name_(ConvertToWide(ReadLabel(), CodePage::Oem)) {}

  VorxFSVolumeType GetKind() const override { return VorxFSVolumeType::FAT; }
  std::u16string GetName() const override { return name_; }
  fsdriver::VolumeProperties GetProperties() const override {
    return {.rank = 5, .max_name_length = kLongestName, .file_size_bits = 32, .date_accuracy = 1};
  }

  std::unique_ptr<fsdriver::Node> MakeRoot() override {
    // The entry stays at cluster 0, which LoadDirectory takes for the root whatever the FAT type.
    auto root = std::make_unique<FatNode>();
    root->is_folder = true;
    root->folder_id = volume_.boot().root_cluster;
    return root;
  }

  bool ReadFolder(const fsdriver::Node& folder, fsdriver::NodeList* children) override {
    const auto directory = volume_.LoadDirectory(FirstClusterOf(folder));
    if (!directory) return false;
    std::vector<ListedEntry> entries = volume_.List(*directory);
    // A subfolder begins with its dot entries, which a blank cluster lacks.
    if (FirstClusterOf(folder) != 0 && (entries.empty() || !entries.front().is_dot())) {
      return false;
    }
    for (ListedEntry& entry : entries) {
      if (entry.is_label() || entry.is_dot()) continue;
      auto node = std::make_unique<FatNode>();
      volume_.Describe(*node, std::move(entry));
      children->push_back(std::move(node));
    }
    return true;
  }

  bool GetExtents(const fsdriver::Node& file, std::vector<fsdriver::Extent>* extents) override {
    if (file.size == 0) return true;
    // Following the chain to its end is what reveals a circle.
    const auto chain = volume_.table().Follow(FirstClusterOf(file));
    // A chain longer than the size needs is accepted, and the extents count whole clusters: 5000
    // bytes in two 4096-byte clusters give 8192. The file's end comes from its size, not from the
    // extents.
    if (!chain || chain->size() < volume_.ClustersFor(file.size)) return false;
    std::ranges::copy(volume_.ExtentsOf(*chain), std::back_inserter(*extents));
    return true;
  }

  fsdriver::FileSystemWriter* GetWriter() override { return &editor_; }

 private:
  // The cast holds only for nodes made by this class or its editor, which are FatNodes.
  static uint32_t FirstClusterOf(const fsdriver::Node& node) {
    return static_cast<const FatNode&>(node).entry.first_cluster;
  }

  // Relabelling often changes only the root directory's copy.
  std::string ReadLabel() {
    // An unreadable root is no error here: the label in the boot sector serves instead.
    if (const auto root = volume_.LoadDirectory(0)) {
      for (const ListedEntry& entry : volume_.List(*root)) {
        if (entry.is_label()) return TrimSpaces(entry.short_name);
      }
    }
    return volume_.boot().label;
  }

  // Declared first, since `editor_` refers to it and the initialiser of `name_` reads the label
  // through it.
  Volume volume_;
  VolumeEditor editor_{volume_};
  std::u16string name_;
};

}  // namespace

fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium) {
  fsdriver::FileSystemList volumes;
  std::vector<uint8_t> sector(kSmallestSector);
  if (!medium.Read(medium.track().start, sector)) return volumes;
  if (std::optional<BootSector> boot = BootSector::Parse(sector)) {
    volumes.push_back(std::make_unique<FatFileSystem>(medium, std::move(*boot)));
  }
  return volumes;
}

}  // namespace vorx::fat
