/*
 * Wraps the volumes of the UDF reader and passes calls on to them, changing two things: the
 * locations of the video manager's files and one extra extension. The constructor looks ahead into
 * the folders to decide on the extension. Later listings recognise the root and VIDEO_TS by the
 * addresses of their nodes, so the root has to be listed before VIDEO_TS, and the caller has to
 * keep those nodes alive in between.
 */
#include "modules/udf/temporary_vmgi/temporary_vmgi_volume.h"

#include <algorithm>
#include <array>
#include <utility>

#include "contracts/file_system/extension_collector.h"
#include "contracts/file_system/temporary_vmgi_area.h"
#include "modules/udf/reader/udf_file_system.h"
#include "platform/text_case.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx::udf {
namespace {

constexpr std::u16string_view kVideoFolder = u"VIDEO_TS";
constexpr std::u16string_view kManagerBackup = u"VIDEO_TS.BUP";
constexpr std::array<std::u16string_view, 3> kManagerFiles = {u"VIDEO_TS.IFO", u"VIDEO_TS.VOB",
                                                              kManagerBackup};
constexpr uint64_t kNoLocation = UINT64_MAX;
constexpr uint64_t kBlockSize = 2048;

bool IsNamed(const fsdriver::Node& node, std::u16string_view name) {
  return CompareNoCase(node.name, name) == 0;
}

bool IsManagerFile(const fsdriver::Node& node) {
  return !node.is_folder && std::ranges::any_of(kManagerFiles, [&](std::u16string_view name) {
    return IsNamed(node, name);
  });
}

// Adds nothing to its interface: that the volume has it is the answer.
class TemporaryVmgiMarker final : public ExtensionImpl<IVorxFSVolumeExtTemporaryVmgi> {};

class TemporaryVmgiFileSystem final : public fsdriver::FileSystem {
 public:
  // Members are set in the order of their declaration, so `inner_` already owns the file system
  // when it makes the root.
  explicit TemporaryVmgiFileSystem(std::unique_ptr<fsdriver::FileSystem> inner)
      : inner_(std::move(inner)), root_(inner_->MakeRoot()) {
    has_temporary_vmgi_ = FindsTemporaryVmgi();
  }

  VorxFSVolumeType GetKind() const override { return inner_->GetKind(); }
  std::u16string GetName() const override { return inner_->GetName(); }
  fsdriver::VolumeProperties GetProperties() const override { return inner_->GetProperties(); }
  // Gives away the root that the constructor made, so it can answer once; the node keeps its
  // address, which `root_address_` still holds.
  std::unique_ptr<fsdriver::Node> MakeRoot() override { return std::move(root_); }

  bool ReadFolder(const fsdriver::Node& folder, fsdriver::NodeList* children) override {
    const size_t first = children->size();
    if (!inner_->ReadFolder(folder, children)) return false;
    for (size_t index = first; index < children->size(); ++index) {
      fsdriver::Node& child = *(*children)[index];
      // Looks just below the root, so a folder of that name deeper down keeps its files'
      // locations.
      if (&folder == root_address_ && child.is_folder && IsNamed(child, kVideoFolder))
        video_folder_ = &child;
      if (&folder == video_folder_ && IsManagerFile(child)) child.location = kNoLocation;
    }
    return true;
  }

  bool GetExtents(const fsdriver::Node& file, std::vector<fsdriver::Extent>* extents) override {
    return inner_->GetExtents(file, extents);
  }
  void AddEntryExtensions(const fsdriver::Node& node,
                          fsdriver::EntryExtensions* extensions) override {
    inner_->AddEntryExtensions(node, extensions);
  }
  void AddVolumeExtensions(fsdriver::VolumeExtensions* extensions) override {
    inner_->AddVolumeExtensions(extensions);
    if (has_temporary_vmgi_) extensions->push_back(MakeVorxPtr<TemporaryVmgiMarker>());
  }

 private:
  // Reads the root and VIDEO_TS once ahead; a format that is only read lists them again later.
  bool FindsTemporaryVmgi() {
    root_address_ = root_.get();
    fsdriver::NodeList top;
    // Asks `inner_` directly: ReadFolder() would erase the location needed below and keep the
    // address of a node that is gone when this returns.
    if (!inner_->ReadFolder(*root_, &top)) return false;
    const auto video = std::ranges::find_if(top, [](const std::unique_ptr<fsdriver::Node>& node) {
      return node->is_folder && IsNamed(*node, kVideoFolder);
    });
    fsdriver::NodeList files;
    if (video == top.end() || !inner_->ReadFolder(**video, &files)) return false;
    const auto backup =
        std::ranges::find_if(files, [](const std::unique_ptr<fsdriver::Node>& node) {
          return !node->is_folder && IsNamed(*node, kManagerBackup);
        });
    // With a size of 0, the size - 1 below would wrap.
    if (backup == files.end() || (*backup)->size == 0) return false;
    // Rounds up: 12288 bytes take 6 blocks and 12289 take 7. A backup of 6 blocks must start 6
    // blocks before kTemporaryVmgiArea to count as temporary.
    const uint64_t blocks = ((*backup)->size - 1) / kBlockSize + 1;
    return (*backup)->location + blocks == kTemporaryVmgiArea;
  }

  std::unique_ptr<fsdriver::FileSystem> inner_;
  std::unique_ptr<fsdriver::Node> root_;
  const fsdriver::Node* root_address_ = nullptr;
  const fsdriver::Node* video_folder_ = nullptr;
  bool has_temporary_vmgi_ = false;
};

}  // namespace

fsdriver::FileSystemList FindTemporaryVmgiVolumes(const fsdriver::Medium& medium) {
  fsdriver::FileSystemList volumes = FindVolumes(medium);
  for (std::unique_ptr<fsdriver::FileSystem>& volume : volumes) {
    // Each wrapper takes over the volume it replaces, and reads its folders right here.
    volume = std::make_unique<TemporaryVmgiFileSystem>(std::move(volume));
  }
  return volumes;
}

}  // namespace vorx::udf
