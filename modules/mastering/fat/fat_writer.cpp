/*
 * Turns a source tree into the plan of a FAT volume. Planner's constructor lists the folders
 * breadth-first and settles names and directory sizes; Plan() then chooses a geometry, starts the
 * table, and allocates clusters for the folders and after them for the files. Only then does it
 * put the directories, the boot sector and the tables into the plan. This order matters, because
 * directory entries hold the first clusters that allocation assigns, and the table is complete
 * only when the last file is placed.
 */
#include "modules/mastering/fat/fat_writer.h"

#include <deque>

#include "contracts/compilation/data_compilation.h"
#include "formats/fat/names.h"
#include "formats/fat/table_entry.h"
#include "formats/iso9660/el_torito.h"
#include "modules/mastering/fat/geometry.h"
#include "modules/mastering/mastering_error.h"
#include "platform/code_page.h"

namespace vorx::fat {
namespace {

using mastering::BlocksFor;
using mastering::ImagePlan;
using mastering::kBlockSize;
using mastering::MasteringError;
using mastering::SourceNode;

constexpr uint32_t kDotSlots = 2;
constexpr uint32_t kMediumMark = 0x0FFFFF00;  // the table's first entry, around the medium byte

struct Folder {
  SourceNode* node = nullptr;
  DirectoryEntry* entry = nullptr;  // in its parent; null for the root
  const Folder* parent = nullptr;
  // Must not grow once the subfolders are listed, since their `entry` points into it.
  std::vector<DirectoryEntry> entries;  // one for each child of `node`
  uint32_t slot_count = 0;

  // An empty root without a label still counts as one slot, so that Allocate() is not asked for 0
  // bytes on FAT32.
  uint32_t size() const { return std::max(slot_count, 1u) * kSlotSize; }
  // As other entries refer to it.
  uint32_t cluster() const { return entry ? entry->first_cluster : 0; }
};

DirectoryEntry Describe(const SourceNode& node) {
  // The size field of an entry has 32 bits, so a file of 4294967295 bytes still passes.
  if (node.size > UINT32_MAX) node.Refuse("is too large for FAT, which ends below 4 GiB.");
  if (node.placement == mastering::Placement::Elsewhere) {
    node.Refuse("lies in another session and cannot be part of a FAT image.");
  }
  DirectoryEntry entry;
  entry.attributes = node.is_folder() ? DirectoryEntry::kDirectory : DirectoryEntry::kArchive;
  if (node.IsHidden()) entry.attributes |= DirectoryEntry::kHidden;
  entry.size = static_cast<uint32_t>(node.size);
  entry.created = node.item->GetCreationTimeForWriting();
  entry.modified = node.item->GetModificationTimeForWriting();
  entry.accessed = node.item->GetAccessTimeForWriting();
  return entry;
}

// Names that FAT can hold are claimed first, so that no changed name displaces one.
std::vector<DirectoryEntry> ListChildren(const SourceNode& folder) {
  const size_t count = folder.children.size();
  DirectoryNames names;
  names.Reserve(count);
  // The items' own names, which live as long as the items; the changed ones are kept here.
  std::vector<std::u16string_view> chosen(count);
  // A deque, because `chosen` holds views of these strings: a growing vector would move them and
  // leave the views of short ones dangling.
  std::deque<std::u16string> changed;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string_view name = folder.children[i]->item->GetName();
    if (IsValidName(name) && names.Claim(name)) chosen[i] = name;
  }
  for (size_t i = 0; i < count; ++i) {
    // Still empty when the first pass refused the child's own name, as invalid or because it could
    // not be claimed.
    if (chosen[i].empty()) {
      chosen[i] =
          changed.emplace_back(names.ClaimSimilar(MakeValidName(folder.children[i]->Name())));
    }
  }
  std::vector<DirectoryEntry> entries;
  entries.reserve(count);
  // Entry i describes child i. ListFolders() and PlaceFiles() pair the two lists by that index.
  for (size_t i = 0; i < count; ++i) {
    names.Assign(chosen[i], entries.emplace_back(Describe(*folder.children[i])));
  }
  return entries;
}

class Planner {
 public:
  Planner(SourceNode& root, const ImageOptions& options)
      : options_(options), label_(MakeLabel(options.label)) {
    ListFolders(root);
  }

  ImagePlan Plan() {
    ChooseGeometry();
    plan_.SkipTo(uint64_t{boot_.total_sectors} * boot_.sector_size / kSmallestSector);
    StartTable();
    PlaceFolders();
    PlaceFiles();
    for (const Folder& folder : folders_) PutDirectory(folder);
    PutSystemArea();
    return std::move(plan_);
  }

 private:
  void ListFolders(SourceNode& root) {
    folders_.push_back({&root});
    // The deque grows while it is walked, hence the index. push_back() leaves references to its
    // elements valid, so that `folder` and the `parent` pointers hold.
    for (size_t next = 0; next < folders_.size(); ++next) {
      Folder& folder = folders_[next];
      folder.entries = ListChildren(*folder.node);
      // A subfolder begins with its two dot entries, the root with one label entry if there is a
      // label. A labelled root with two files of 1 and 3 slots needs 1 + 1 + 3 = 5.
      folder.slot_count = folder.parent ? kDotSlots : !label_.empty();
      for (size_t i = 0; i < folder.entries.size(); ++i) {
        SourceNode* child = folder.node->children[i];
        if (child->is_folder()) folders_.push_back({child, &folder.entries[i], &folder});
        folder.slot_count += folder.entries[i].SlotCount();
      }
      if (folder.slot_count > kMostSlots) folder.node->Refuse("has too many entries for FAT.");
    }
  }

  uint64_t CountClusters(uint32_t cluster_size) const {
    uint64_t count = 0;
    for (const Folder& folder : folders_) {
      // The root is left out, because only FAT32 keeps it in clusters; Fat32Geometry() adds it
      // there.
      if (folder.parent) count += BlocksFor(folder.size(), cluster_size);
      for (const DirectoryEntry& entry : folder.entries)
        count += BlocksFor(entry.size, cluster_size);
    }
    return count;
  }

  [[noreturn]] void FailToFit() const {
    throw MasteringError(options_.diskette_size ? "The files do not fit on the boot diskette."
                                                : "The files do not fit into a FAT volume.");
  }

  void ChooseGeometry() {
    const uint32_t root_slots = folders_.front().slot_count;
    const std::optional<BootSector> boot =
        options_.diskette_size
            ? DisketteGeometry(options_.diskette_size)
            : FittingGeometry(options_.sector_size, root_slots,
                              [this](uint32_t size) { return CountClusters(size); });
    // FAT12 and FAT16 keep the root in a region of fixed size, so a diskette can lack slots for it
    // however small the files are. A FAT32 root is a chain of clusters and has no such limit.
    if (!boot || (boot->type != FatType::Fat32 && boot->root_slots < root_slots)) FailToFit();
    boot_ = *boot;
    boot_.label = label_;
    boot_.serial_number = static_cast<uint32_t>(options_.created.GetTime64());
  }

  // Needs the table that StartTable() sizes. TableEntry finds the entry's place, which on FAT12
  // need not be a whole byte: entry 3 begins 4.5 bytes into the table.
  void Link(uint32_t cluster, uint32_t next) {
    const TableEntry entry(boot_.type, cluster);
    entry.Write(&table_[entry.offset()], next);
  }

  void StartTable() {
    // The new bytes are zero, which marks every cluster as free.
    table_.resize(static_cast<size_t>(TableSize(boot_.type, boot_.ClusterCount())));
    free_clusters_ = boot_.ClusterCount();
    // The two entries before the first cluster hold no links. With medium 0xF9 the first becomes
    // 0x0FFFFFF9.
    Link(0, kMediumMark | boot_.medium);
    Link(1, kEndOfChain);
  }

  // Takes the next clusters in a row, so that the content lies in one piece; `size` must not be 0.
  // With next_cluster_ at 5 and three clusters needed, 5 links to 6, 6 to 7, and 7 ends the chain.
  uint32_t Allocate(uint32_t size) {
    const auto count = static_cast<uint32_t>(BlocksFor(size, boot_.ClusterSize()));
    const uint32_t first = next_cluster_;
    // Clusters are handed out in rising order, so it is enough to check the last one.
    if (!boot_.IsCluster(first + count - 1)) FailToFit();
    for (; next_cluster_ < first + count - 1; ++next_cluster_)
      Link(next_cluster_, next_cluster_ + 1);
    Link(next_cluster_++, kEndOfChain);
    free_clusters_ -= count;
    return first;
  }

  void PlaceFolders() {
    // First of all, so that the root gets the cluster that Fat32Geometry() has already entered for
    // it.
    if (boot_.type == FatType::Fat32) boot_.root_cluster = Allocate(folders_.front().size());
    for (Folder& folder : folders_) {
      // Written into the parent's list of entries, which PutDirectory() later stores.
      if (folder.entry) folder.entry->first_cluster = Allocate(folder.size());
    }
  }

  void PlaceFiles() {
    for (Folder& folder : folders_) {
      for (size_t i = 0; i < folder.entries.size(); ++i) {
        SourceNode& child = *folder.node->children[i];
        if (!child.is_folder()) PlaceFile(child, folder.entries[i]);
      }
    }
  }

  void PlaceFile(SourceNode& file, DirectoryEntry& entry) {
    // The clusters passed over stay unlinked in the table and counted as free.
    while (options_.align_files && boot_.ClusterOffset(next_cluster_) % kBlockSize != 0) {
      ++next_cluster_;
    }
    const uint64_t offset = boot_.ClusterOffset(next_cluster_);
    // An empty file takes no cluster, yet it still gets a start block and a place in the plan.
    if (entry.size > 0) entry.first_cluster = Allocate(entry.size);
    file.start_block = static_cast<uint32_t>(offset / kBlockSize);
    plan_.PutContent(SectorAt(offset), file.size, file);
  }

  void PutDirectory(const Folder& folder) {
    std::vector<uint8_t> bytes;
    uint32_t cluster = boot_.root_cluster;
    if (folder.parent) {
      bytes = MakeDotEntries(*folder.entry, folder.parent->cluster());
      cluster = folder.cluster();
    } else if (!label_.empty()) {
      DirectoryEntry label{.short_name = label_, .attributes = DirectoryEntry::kLabel};
      label.short_name.resize(kShortNameSize, ' ');
      label.modified = options_.created;
      label.AppendTo(bytes);
    }
    for (const DirectoryEntry& entry : folder.entries) entry.AppendTo(bytes);
    // Only a FAT12 or FAT16 root has no cluster; it goes to the fixed region instead.
    Put(cluster ? boot_.ClusterOffset(cluster) : boot_.RootOffset(), std::move(bytes));
  }

  void PutSystemArea() {
    Put(0, boot_.Write());
    if (boot_.type == FatType::Fat32) {
      Put(boot_.backup_sector * boot_.sector_size, boot_.Write());
      // With the backup at sector 6 and the info sector at 1, the copies go to sectors 1 and 7.
      // The count of free clusters is final only after all allocation.
      for (uint32_t copy : {0u, boot_.backup_sector}) {
        Put((copy + boot_.info_sector) * boot_.sector_size, MakeInfoSector(free_clusters_));
      }
    }
    for (uint32_t copy = 0; copy < boot_.table_count; ++copy) Put(boot_.TableOffset(copy), table_);
  }

  // The plan counts in the smallest sectors, whatever the volume's own are: a volume sector of
  // 2048 bytes spans four of 512.
  static uint32_t SectorAt(uint64_t offset) {
    return static_cast<uint32_t>(offset / kSmallestSector);
  }
  void Put(uint64_t offset, std::vector<uint8_t> bytes) {
    plan_.PutBytes(SectorAt(offset), std::move(bytes));
  }

  const ImageOptions& options_;
  std::string label_;
  std::deque<Folder> folders_;
  BootSector boot_;
  std::vector<uint8_t> table_;
  uint32_t next_cluster_ = kFirstCluster;
  uint32_t free_clusters_ = 0;
  ImagePlan plan_{0, kSmallestSector};
};

}  // namespace

ImageOptions WholeDiscOptions(CISO9660Compilation& compilation) {
  VolumeDescriptorInfo info;
  compilation.FillVolumeDescriptor(info);
  // A volume cannot be mounted from a drive whose blocks are larger than its sectors.
  return {.label = ConvertToWide(info.texts.volume),
          .created = info.creation.value_or(CPortableTime()),
          .sector_size = kBlockSize};
}

ImageOptions BootImageOptions(CISO9660Compilation& compilation) {
  constexpr uint32_t kDisketteKilobytes[] = {0, 1200, 1440, 2880};  // by media type
  ImageOptions options = WholeDiscOptions(compilation);
  options.sector_size = kSmallestSector;
  options.align_files = compilation.UsesSharedFatBootImage();
  const auto catalog = compilation.GetBootEntry().value_or(BootEntry{});
  const uint8_t media = iso9660::SectionEntry::Parse(ByteView(catalog).Sub(iso9660::kBootEntrySize))
                            .value_or(iso9660::SectionEntry{})
                            .media_type;
  // Other media types, such as the hard disk (4), leave the size at 0, as no emulation (0) does,
  // and the volume is then sized to its content.
  if (media < std::size(kDisketteKilobytes))
    options.diskette_size = kDisketteKilobytes[media] * 1024;
  return options;
}

ImagePlan PlanImage(SourceNode& root, const ImageOptions& options) {
  return Planner(root, options).Plan();
}

}  // namespace vorx::fat
