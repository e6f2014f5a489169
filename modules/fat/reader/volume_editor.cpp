/*
 * Carries out changes to a volume. Each operation loads the folder afresh from the medium, works
 * out the new entry and ends in Finish, unless it gives up before anything has changed. Table
 * changes gather in memory until Commit, while WriteAt goes straight to the medium, so the order
 * of these calls decides what a failure leaves behind. The slot numbers in an entry tie a node to
 * its place in the folder.
 */
#include "modules/fat/reader/volume_editor.h"

#include <algorithm>
#include <utility>

#include "formats/fat/names.h"

namespace vorx::fat {
namespace {

using fsdriver::Node;
using fsdriver::WriteStatus;

const ListedEntry& EntryOf(const Node& node) { return static_cast<const FatNode&>(node).entry; }

uint32_t SlotCount(const StoredDirectory& directory) {
  return static_cast<uint32_t>(directory.bytes.size() / kSlotSize);
}

uint32_t EndSlot(const StoredDirectory& directory) {
  uint32_t slot = 0;
  while (slot < SlotCount(directory) && directory.bytes[slot * kSlotSize] != kEndOfDirectory) {
    ++slot;
  }
  return slot;
}

// The first of `count` unused slots in a row, which may reach beyond the directory's end.
uint32_t FindRoom(const StoredDirectory& directory, uint32_t count) {
  const uint32_t end = EndSlot(directory);
  uint32_t start = 0;
  // `start` moves past each used slot. With used, deleted, deleted, used and then the end, a
  // `count` of 2 gives slot 1, and a `count` of 3 gives slot 4.
  for (uint32_t slot = 0; slot < end && slot - start < count; ++slot) {
    if (directory.bytes[slot * kSlotSize] != kDeletedSlot) start = slot + 1;
  }
  return start;
}

}  // namespace

WriteStatus VolumeEditor::Create(Node& folder, std::u16string_view name, bool is_folder,
                                 std::unique_ptr<Node>* created) {
  std::optional<StoredDirectory> directory = Load(folder);
  if (!directory) return WriteStatus::Failed;
  ListedEntry entry;
  if (!AssignName(*directory, name, nullptr, entry)) return WriteStatus::NotAllowed;
  entry.attributes = is_folder ? DirectoryEntry::kDirectory : DirectoryEntry::kArchive;
  entry.created = entry.modified = entry.accessed = CPortableTime::Now();
  // The new folder's cluster is taken only in memory here; Insert commits it along with any growth
  // of the parent.
  if (is_folder && !MakeFolderContent(EntryOf(folder).first_cluster, entry)) return Finish(false);
  if (!Insert(*directory, entry)) return Finish(false);

  auto node = std::make_unique<FatNode>();
  volume_.Describe(*node, std::move(entry));
  *created = std::move(node);
  return Finish(true);
}

WriteStatus VolumeEditor::Remove(Node& folder, Node& node) {
  // The entry goes first: were its clusters freed before it, a failure could leave it pointing at
  // clusters that another file may take.
  if (!Erase(folder, EntryOf(node))) return Finish(false);
  return ReleaseClusters(EntryOf(node).first_cluster);
}

WriteStatus VolumeEditor::Move(Node& from, Node& node, Node& to, std::u16string_view name) {
  std::optional<StoredDirectory> target = Load(to);
  if (!target) return WriteStatus::Failed;
  const bool stays = EntryOf(from).first_cluster == EntryOf(to).first_cluster;
  const ListedEntry old_entry = EntryOf(node);
  ListedEntry entry = old_entry;
  // The old entry is left out of the clash check only if the folder stays the same, or a rename
  // could clash with the file's own names. In another folder its `last_slot` would belong to some
  // other entry.
  if (!AssignName(*target, name, stays ? &old_entry : nullptr, entry)) {
    return WriteStatus::NotAllowed;
  }
  // Erase needs `old_entry`, since Insert has given `entry` new slots. It loads the folder again
  // and so sees what Insert has just written.
  if (!Insert(*target, entry) || !Erase(from, old_entry)) return Finish(false);
  volume_.Describe(static_cast<FatNode&>(node), std::move(entry));
  return Finish(stays || !node.is_folder || SetParent(node, EntryOf(to).first_cluster));
}

WriteStatus VolumeEditor::Write(Node& folder, Node& file, uint64_t offset, ByteView bytes) {
  ListedEntry entry = EntryOf(file);
  const uint64_t size = std::max<uint64_t>(entry.size, offset + bytes.size());
  if (size > UINT32_MAX) return WriteStatus::Failed;
  const std::optional<StoredDirectory> directory = Load(folder);
  std::optional<ClusterChain> chain = volume_.table().Follow(entry.first_cluster);
  if (!directory || !chain || chain->size() < volume_.ClustersFor(entry.size)) {
    return WriteStatus::Failed;
  }

  // Surplus clusters are kept, so the subtraction below cannot wrap. A file of 5000 bytes in two
  // 4096-byte clusters that grows to 9000 needs 3 and gets one more.
  const uint64_t needed = std::max<uint64_t>(volume_.ClustersFor(size), chain->size());
  if (!volume_.table().Extend(*chain, needed - chain->size())) return Finish(false);
  entry.first_cluster = chain->empty() ? 0 : chain->front();
  entry.size = static_cast<uint32_t>(size);
  entry.attributes |= DirectoryEntry::kArchive;
  entry.modified = entry.accessed = CPortableTime::Now();
  if (!WriteAt(volume_.ExtentsOf(*chain), offset, bytes) || !volume_.table().Commit() ||
      !Update(*directory, entry)) {
    return Finish(false);
  }
  volume_.Describe(static_cast<FatNode&>(file), std::move(entry));
  return Finish(true);
}

WriteStatus VolumeEditor::Truncate(Node& folder, Node& file) {
  ListedEntry entry = EntryOf(file);
  const uint32_t first_cluster = std::exchange(entry.first_cluster, 0);
  entry.size = 0;
  entry.modified = CPortableTime::Now();
  const std::optional<StoredDirectory> directory = Load(folder);
  if (!directory || !Update(*directory, entry)) return Finish(false);
  volume_.Describe(static_cast<FatNode&>(file), std::move(entry));
  return ReleaseClusters(first_cluster);
}

// The clusters of a damaged chain may be another file's, so they stay as they are.
WriteStatus VolumeEditor::ReleaseClusters(uint32_t first) {
  volume_.table().Release(volume_.table().Follow(first).value_or(ClusterChain{}));
  return Finish(volume_.table().Commit());
}

std::optional<StoredDirectory> VolumeEditor::Load(const Node& folder) {
  return volume_.LoadDirectory(EntryOf(folder).first_cluster);
}

bool VolumeEditor::AssignName(const StoredDirectory& directory, std::u16string_view name,
                              const ListedEntry* replaced, DirectoryEntry& entry) const {
  DirectoryNames names;
  for (const ListedEntry& other : volume_.List(directory)) {
    if (other.is_label() || (replaced && other.last_slot == replaced->last_slot)) continue;
    names.Claim(other.Name());
    names.Claim(other.ShortNameText());
  }
  // A name that MakeValidName would change is refused rather than altered.
  if (MakeValidName(name) != name || !names.Claim(name)) return false;
  names.Assign(name, entry);
  return true;
}

bool VolumeEditor::MakeFolderContent(uint32_t parent_cluster, DirectoryEntry& entry) {
  ClusterChain chain;
  if (!volume_.table().Extend(chain, 1)) return false;
  entry.first_cluster = chain.front();
  std::vector<uint8_t> bytes = MakeDotEntries(entry, parent_cluster);
  // The rest of the cluster is zeroed, so that old data is not taken for entries after the dot
  // entries.
  bytes.resize(volume_.boot().ClusterSize());
  return WriteAt(volume_.ExtentsOf(chain), 0, bytes);
}

bool VolumeEditor::Insert(StoredDirectory& directory, ListedEntry& entry) {
  entry.first_slot = FindRoom(directory, entry.SlotCount());
  entry.last_slot = entry.first_slot + entry.SlotCount() - 1;
  std::vector<uint8_t> bytes;
  entry.AppendTo(bytes);
  // What follows the old end mark is undefined, so the mark moves along.
  if (entry.last_slot >= EndSlot(directory) && entry.last_slot + 1 < SlotCount(directory)) {
    bytes.push_back(kEndOfDirectory);
  }
  return Grow(directory, entry.last_slot + 1) && volume_.table().Commit() &&
         WriteAt(directory.extents, entry.first_slot * kSlotSize, bytes);
}

// Leaves `bytes` at its old length, which is therefore the offset of the first new cluster. With
// 128 slots to a cluster, 130 slots need 2 clusters, so a chain of one gets one more.
bool VolumeEditor::Grow(StoredDirectory& directory, uint32_t slot_count) {
  if (slot_count <= SlotCount(directory)) return true;
  if (directory.chain.empty() || slot_count > kMostSlots) return false;
  const auto added =
      static_cast<size_t>(volume_.ClustersFor(slot_count * kSlotSize) - directory.chain.size());
  if (!volume_.table().Extend(directory.chain, added)) return false;
  directory.extents = volume_.ExtentsOf(directory.chain);
  const std::vector<uint8_t> zeros(added * volume_.boot().ClusterSize());
  return WriteAt(directory.extents, directory.bytes.size(), zeros);
}

bool VolumeEditor::Erase(const Node& folder, const ListedEntry& entry) {
  std::optional<StoredDirectory> directory = Load(folder);
  if (!directory || entry.last_slot >= SlotCount(*directory)) return false;
  for (uint32_t slot = entry.first_slot; slot <= entry.last_slot; ++slot) {
    directory->bytes[slot * kSlotSize] = kDeletedSlot;
  }
  const uint32_t start = entry.first_slot * kSlotSize;
  const uint32_t end = (entry.last_slot + 1) * kSlotSize;
  return WriteAt(directory->extents, start, ByteView(directory->bytes).Sub(start, end - start));
}

bool VolumeEditor::Update(const StoredDirectory& directory, const ListedEntry& entry) const {
  // Without its long name the entry takes a single slot, the last one, so the slots of the long
  // name stay untouched.
  DirectoryEntry short_part = entry;
  short_part.long_name.clear();
  std::vector<uint8_t> slot;
  short_part.AppendTo(slot);
  return WriteAt(directory.extents, entry.last_slot * kSlotSize, slot);
}

bool VolumeEditor::SetParent(const Node& folder, uint32_t parent_cluster) {
  const std::optional<StoredDirectory> directory = Load(folder);
  if (!directory) return false;
  std::vector<ListedEntry> entries = volume_.List(*directory);
  const auto parent = std::ranges::find(entries, kParentName, &ListedEntry::short_name);
  if (parent == entries.end()) return true;
  parent->first_cluster = parent_cluster;
  return Update(*directory, *parent);
}

bool VolumeEditor::WriteAt(const std::vector<fsdriver::Extent>& extents, uint64_t offset,
                           ByteView bytes) const {
  for (const fsdriver::Extent& extent : extents) {
    // With extents of 8192 and 4096 bytes, 3000 bytes at offset 6000 split into 2192 at the end of
    // the first and 808 at the start of the second, as `offset` has dropped to 0 by then.
    if (offset < extent.length && !bytes.empty()) {
      const ByteView part = bytes.Sub(0, extent.length - offset);
      if (!volume_.medium().Write(extent.address + offset, part)) return false;
      bytes = bytes.Sub(part.size());
    }
    offset -= std::min(offset, extent.length);
  }
  // Bytes left over mean that the extents were too short; what fitted has been written.
  return bytes.empty();
}

WriteStatus VolumeEditor::Finish(bool succeeded) {
  // Otherwise the next Commit would write table changes of the failed operation. Flush runs in
  // both cases, since earlier steps may have reached the medium.
  if (!succeeded) volume_.table().Discard();
  return volume_.medium().Flush() && succeeded ? WriteStatus::Ok : WriteStatus::Failed;
}

}  // namespace vorx::fat
