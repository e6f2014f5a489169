#include "modules/udf/reader/udf_file_system.h"

#include <algorithm>
#include <utility>

#include "formats/udf/folder.h"
#include "modules/fsdriver/virtual_sessions.h"
#include "modules/udf/reader/extensions.h"
#include "modules/udf/reader/logical_volume.h"

namespace vorx::udf {
namespace {

using fsdriver::Extent;

struct UdfNode : fsdriver::Node {
  UdfNode(StoredEntry stored, uint8_t file_characteristics)
      : entry(std::move(stored)), characteristics(file_characteristics) {}

  // A file's entry is rewritten when its extents are changed.
  mutable StoredEntry entry;
  uint8_t characteristics;
  // A folder that is read again counts once against what the medium holds.
  mutable bool is_counted = false;

  static const UdfNode& Of(const Node& node) { return static_cast<const UdfNode&>(node); }
};

// UDF 1.50 keeps the defective blocks of a sparable partition in a file of the root folder.
bool IsBookkeeping(const FileIdentifier& identifier, const StoredEntry& entry) {
  return entry.view().flags() & file_entry::kSystem && identifier.name == u"Non-Allocatable Space";
}

class UdfFileSystem final : public fsdriver::FileSystem {
 public:
  UdfFileSystem(std::unique_ptr<LogicalVolume> volume, StoredEntry root)
      : volume_(std::move(volume)),
        space_(volume_->space()),
        editor_(VolumeEditor::Open(*volume_)),
        root_(MakeNode(std::move(root), file_identifier::kFolder)) {}

  VorxFSVolumeType GetKind() const override { return VorxFSVolumeType::UDF; }
  std::u16string GetName() const override { return volume_->label(); }
  fsdriver::VolumeProperties GetProperties() const override {
    return {.rank = 40, .max_name_length = 254, .file_size_bits = 64, .date_accuracy = 5};
  }

  std::unique_ptr<fsdriver::Node> MakeRoot() override { return std::move(root_); }

  bool ReadFolder(const fsdriver::Node& folder, fsdriver::NodeList* children) override {
    // Folders that share their contents could list many times what the medium holds.
    const UdfNode& own = UdfNode::Of(folder);
    const StoredEntry& entry = own.entry;
    if (!own.is_counted && entry.view().size() > space_.sectors().medium->size() - folder_bytes_)
      return false;
    std::optional<std::vector<FileIdentifier>> identifiers = ReadIdentifiers(entry);
    if (!identifiers) return false;
    for (FileIdentifier& identifier : *identifiers) {
      std::optional<StoredEntry> child = space_.ReadEntry(identifier.entry);
      if (!child) return false;
      if (IsBookkeeping(identifier, *child)) continue;
      children->push_back(MakeNode(std::move(*child), identifier.characteristics));
      children->back()->name = std::move(identifier.name);
    }
    if (!std::exchange(own.is_counted, true)) folder_bytes_ += entry.view().size();
    return true;
  }

  bool GetExtents(const fsdriver::Node& file, std::vector<Extent>* extents) override {
    return space_.ListExtents(UdfNode::Of(file).entry, Copy::Main, extents);
  }

  void AddEntryExtensions(const fsdriver::Node& node,
                          fsdriver::EntryExtensions* extensions) override {
    const UdfNode& own = UdfNode::Of(node);
    DescribeEntry(*volume_, own.entry, own.characteristics, editor_.get(), extensions);
  }

  void AddVolumeExtensions(fsdriver::VolumeExtensions* extensions) override {
    DescribeVolume(*volume_, editor_.get(), extensions);
  }

  std::optional<fsdriver::VirtualSessions> GetVirtualSessions() override {
    return fsdriver::ReadVirtualSessions(*space_.sectors().medium);
  }

 private:
  std::optional<std::vector<FileIdentifier>> ReadIdentifiers(const StoredEntry& folder) const {
    for (Copy copy : {Copy::Main, Copy::Mirror}) {
      const std::optional<Bytes> contents = space_.ReadContent(folder, copy);
      if (auto identifiers = contents ? ParseFolder(*contents) : std::nullopt) return identifiers;
    }
    return std::nullopt;
  }

  std::unique_ptr<UdfNode> MakeNode(StoredEntry entry, uint8_t characteristics) const {
    auto node = std::make_unique<UdfNode>(std::move(entry), characteristics);
    const FileEntryView& view = node->entry.view();
    node->is_folder = view.type() == FileType::Folder;
    node->size = view.size();
    node->location = FindFirstSector(node->entry);
    node->folder_id = node->entry.address().Key();
    node->modified = view.modified();
    node->created = view.created();
    node->accessed = view.accessed();
    return node;
  }

  // Where the first recorded byte lies; the entry's own sector when there is none elsewhere.
  uint64_t FindFirstSector(const StoredEntry& entry) const {
    const FileEntryView& view = entry.view();
    const uint64_t own = space_.sectors().SectorAt(entry.medium_address());
    std::optional<uint64_t> sector;
    if (view.form() != AllocationForm::Embedded && view.size() > 0) {
      Allocation first = ReadAllocation(view.descriptors(), view.form(), entry.address().partition);
      if (first.type != ExtentType::Recorded) first = FindFirstRecorded(entry);
      if (first.bytes > 0) sector = space_.FindSector(first.start);
    }
    return space_.sectors().OnMedium(sector.value_or(own));
  }

  Allocation FindFirstRecorded(const StoredEntry& entry) const {
    std::vector<Allocation> allocations;
    space_.ListAllocations(entry, &allocations);
    const auto first = std::ranges::find(allocations, ExtentType::Recorded, &Allocation::type);
    return first == allocations.end() ? Allocation() : *first;
  }

  std::unique_ptr<LogicalVolume> volume_;
  const AddressSpace& space_;
  const std::unique_ptr<VolumeEditor> editor_;  // null for a volume that cannot be changed
  std::unique_ptr<UdfNode> root_;
  uint64_t folder_bytes_ = 0;  // of all folders listed so far
};

}  // namespace

fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium) {
  fsdriver::FileSystemList volumes;
  std::unique_ptr<LogicalVolume> volume = LogicalVolume::Open(medium);
  std::optional<StoredEntry> root =
      volume ? volume->space().ReadEntry(volume->root()) : std::nullopt;
  if (root && root->view().type() == FileType::Folder) {
    volumes.push_back(std::make_unique<UdfFileSystem>(std::move(volume), std::move(*root)));
  }
  return volumes;
}

}  // namespace vorx::udf
