/*
 * Lays out the file set, the entries and the folder contents as one numbered row of blocks, and
 * makes any of them on demand. The constructor numbers the blocks from the tree alone; SetPlace()
 * then says where the row lies, and must come before blocks are filled. Fill() finds the node that
 * a block belongs to and builds its entry, a continuation or a piece of folder contents. What is
 * written must agree with the sizes measured at the start. Rising order is cheapest, because the
 * last node and the state of the last folder are kept.
 */
#include "modules/udf/writer/file_structure.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

constexpr uint16_t kPhysicalMap = 0;
constexpr uint16_t kUpperMap = 1;  // the virtual or the metadata partition

constexpr uint32_t kFileSetIndex = 0;
constexpr uint32_t kTerminatorIndex = 1;
constexpr uint32_t kFirstEntryIndex = 2;

constexpr uint64_t kReservedUniqueIds = 15;  // UDF 3.2.1.1
constexpr size_t kMaxIdentifierSize =
    file_identifier::Size(entity::kSize, file_identifier::kMaxNameBytes);

// No tag may cross a block boundary (UDF 2.3.4.4), so an identifier that would leave less room
// than one in its block grows by an implementation-use field.
size_t IdentifierUseLength(uint64_t offset, size_t name_length) {
  // With a 16-byte tag and 2048-byte blocks, an identifier that would end at 2040 leaves 8 bytes,
  // so it grows and ends in the next block. One that ends at 2032 leaves room for just a tag, and
  // one that ends at 2048 gives 0; neither grows.
  const uint64_t used = (offset + file_identifier::Size(0, name_length)) % kBlockSize;
  return used > kBlockSize - kUdfTagSize ? entity::kSize : 0;
}

}  // namespace

FileStructure::FileStructure(const DescriptorWriter& writer, const FileTree& tree)
    : writer_(writer), tree_(tree), block_count_(kFirstEntryIndex) {
  entries_.reserve(tree.size());
  for (uint32_t node = 0; node < tree.size(); ++node) {
    const bool is_folder = tree[node].is_folder();
    // A root whose entry needs no continuation and whose contents fill one block has its entry at
    // 2 and its contents at 3; the next node starts at 4.
    entries_.push_back(static_cast<uint32_t>(block_count_));
    if (is_folder) {
      ++folder_count_;
      // Must be in the list before CountContinuations(), which looks up its size there; `first`
      // follows once the continuations are counted.
      contents_places_.push_back({.folder = node, .bytes = MeasureContents(node)});
    }
    // The continuations depend on how many descriptors the contents take, not on their place.
    block_count_ += 1 + CountContinuations(node);
    if (is_folder) {
      Contents& contents = contents_places_.back();
      contents.first = static_cast<uint32_t>(block_count_);
      block_count_ += BlocksFor(contents.bytes);
    }
  }
}

void FileStructure::SetPlace(uint32_t partition_start, uint32_t first_block) {
  partition_start_ = partition_start;
  // Both arguments count from the same start: a partition at 272 and a first block at 300 leave
  // 28.
  first_block_ = first_block - partition_start;
}

Allocation FileStructure::GetFileSet() const {
  // An extent of a virtual partition is one block long, so there the terminator is left out.
  const uint32_t blocks = writer_.options().partition == PartitionKind::Virtual ? 1 : 2;
  return {EntryAddress(kFileSetIndex), blocks * kBlockSize};
}

uint32_t FileStructure::GetEntryBlock(uint32_t node) const {
  return partition_start_ + first_block_ + entries_[node];
}

// True for the blocks that EntryAddress() addresses, false for folder contents. The first test
// also keeps indexes before the first entry from NodeAt(), which has no node for them.
bool FileStructure::IsVirtual(uint32_t index) const {
  return index < kFirstEntryIndex || index < EntryEnd(NodeAt(index));
}

void FileStructure::Fill(uint32_t index, Block block) {
  if (index == kFileSetIndex) return FillFileSet(block);
  if (index == kTerminatorIndex) {
    return writer_.Seal(block.first(kDescriptorSize), TagId::Terminator, EntryAddress(index).block);
  }
  const uint32_t node = NodeOfBlock(index);
  const uint32_t entry_end = EntryEnd(node);
  if (index < entry_end) return FillEntry(node, index - entries_[node], block);
  FillContents(node, index - entry_end, block);
}

uint64_t FileStructure::UniqueId(uint32_t node) {
  // The root has 0 and the node after it 16.
  return node == 0 ? 0 : kReservedUniqueIds + node;
}

uint32_t FileStructure::NodeAt(uint32_t index) const {
  // Takes the last entry that starts at or before the block: with entries at 2, 4 and 5, block 3
  // belongs to node 0.
  const auto after = std::ranges::upper_bound(entries_, index);
  return static_cast<uint32_t>(after - entries_.begin() - 1);
}

// Blocks are mostly filled in order, so the node of the last one, and the next, are tried first.
uint32_t FileStructure::NodeOfBlock(uint32_t index) {
  for (uint32_t node = last_node_; node <= last_node_ + 1 && node < entries_.size(); ++node) {
    if (Holds(node, index)) return last_node_ = node;
  }
  return last_node_ = NodeAt(index);
}

bool FileStructure::Holds(uint32_t node, uint32_t index) const {
  return entries_[node] <= index && (node + 1 == entries_.size() || index < entries_[node + 1]);
}

FileStructure::Contents FileStructure::ContentsOf(uint32_t node) const {
  // A file gets an empty record, so callers need not tell the two apart.
  if (!tree_[node].is_folder()) return {.folder = node};
  // The constructor adds folders by rising node number, which this search needs.
  return *std::ranges::lower_bound(contents_places_, node, {}, &Contents::folder);
}

uint32_t FileStructure::EntryEnd(uint32_t node) const {
  if (tree_[node].is_folder()) return ContentsOf(node).first;
  return node + 1 < entries_.size() ? entries_[node + 1] : static_cast<uint32_t>(block_count_);
}

Address FileStructure::EntryAddress(uint32_t index) const {
  // Here the index itself is the virtual block number, so it does not depend on where the row
  // lies.
  if (writer_.options().partition == PartitionKind::Virtual) return {kUpperMap, index};
  return ContentsAddress(index);
}

Address FileStructure::ContentsAddress(uint32_t index) const {
  if (writer_.options().HasMetadataPartition()) return {kUpperMap, index};
  return {kPhysicalMap, first_block_ + index};
}

// Short descriptors wherever the data shares its entry's partition: DVD players know no others.
AllocationForm FileStructure::FormOf(uint32_t node) const {
  // On a plain physical partition everything is short. With a virtual one, entries lie in map 1
  // and the data of files and folders in map 0, so everything is long; with a metadata partition,
  // folders are short and files long.
  const uint16_t data_map = tree_[node].is_folder() ? ContentsAddress(0).partition : kPhysicalMap;
  return data_map == EntryAddress(0).partition ? AllocationForm::Short : AllocationForm::Long;
}

void FileStructure::ListAllocations(uint32_t node, const DataRuns& runs,
                                    std::vector<Allocation>* allocations) const {
  constexpr uint32_t kMaxBytes = DescriptorWriter::kMaxExtentBytes;
  allocations->clear();
  const Contents contents = ContentsOf(node);
  AppendAllocations(allocations, ContentsAddress(contents.first), contents.bytes, kMaxBytes);
  for (const DataRun& run : runs) {
    if (run.is_hole) {
      AppendAllocations(allocations, {}, run.bytes, kMaxBytes, ExtentType::Unallocated);
    } else {
      // Runs count from the same start as the partition, descriptors from the partition itself.
      const Address start{kPhysicalMap, run.block - partition_start_};
      AppendAllocations(allocations, start, run.bytes, kMaxBytes);
    }
  }
}

// As many as ListAllocations() makes. The runs' blocks do not matter, and may not be known yet.
uint64_t FileStructure::CountAllocations(uint32_t node) const {
  const auto count = [](uint64_t bytes) {
    return (bytes + DescriptorWriter::kMaxExtentBytes - 1) / DescriptorWriter::kMaxExtentBytes;
  };
  uint64_t allocations = count(ContentsOf(node).bytes);
  for (const DataRun& run : tree_.RunsOf(node)) allocations += count(run.bytes);
  return allocations;
}

// A block that is continued gives its last place to the descriptor that says where.
uint32_t FileStructure::CountContinuations(uint32_t node) const {
  const uint64_t allocations = CountAllocations(node);
  const AllocationForm form = FormOf(node);
  uint32_t count = 0;
  // If an entry holds 10 descriptors and a continuation 20, a need of 45 raises the room from 10
  // to 29 and then 48: two continuations.
  for (size_t room = writer_.EntryCapacity(form); room < allocations; ++count) {
    room += DescriptorWriter::ContinuationCapacity(form) - 1;
  }
  return count;
}

EntryFields FileStructure::GetEntryFields(uint32_t node, const DataRuns& runs) const {
  const TreeNode& item = tree_[node];
  const NodeTimes times = tree_.TimesOf(node);
  const uint64_t contents_bytes = ContentsOf(node).bytes;
  EntryFields fields{.type = item.type,
                     .size = contents_bytes,
                     .recorded_blocks = BlocksFor(contents_bytes),
                     .unique_id = UniqueId(node),
                     .created = times.created,
                     .modified = times.modified,
                     .accessed = times.accessed,
                     .form = FormOf(node)};
  // A hole adds to the size but not to the recorded blocks: with 2048-byte blocks, 5000 recorded
  // bytes and a hole of 4096 give 9096 bytes and 3 blocks.
  for (const DataRun& run : runs) {
    fields.size += run.bytes;
    if (!run.is_hole) fields.recorded_blocks += BlocksFor(run.bytes);
  }
  const std::span<const TreeNode> children = tree_.Children(node);
  const int64_t links = 1 + std::ranges::count_if(children, &TreeNode::is_folder);
  // The cap matters: 65536 links would be cut to 0, which Permissions() takes for one of the
  // volume's own files.
  fields.link_count = static_cast<uint16_t>(std::min<int64_t>(links, UINT16_MAX));
  return fields;
}

void FileStructure::FillFileSet(Block block) const {
  using namespace file_set;
  constexpr uint16_t kUnrestrictedLevel = 3;
  const VolumeOptions& options = writer_.options();
  WriteTimestamp(&block[kRecorded], options.recorded);
  WriteLittleEndian16(&block[kInterchangeLevel], kUnrestrictedLevel);
  WriteLittleEndian16(&block[kMaxInterchangeLevel], kUnrestrictedLevel);
  WriteLittleEndian32(&block[kCharacterSets], 1);
  WriteLittleEndian32(&block[kMaxCharacterSets], 1);
  WriteCharacterSet(&block[kLabelCharacterSet]);
  WriteFixedText(&block[kLabel], kLabelSize, options.label);
  WriteCharacterSet(&block[kCharacterSet]);
  WriteFixedText(&block[kIdentifier], kIdentifierSize, options.label);
  WriteAllocation(&block[kRoot], AllocationForm::Long, {EntryAddress(entries_[0]), kBlockSize});
  writer_.WriteDomain(&block[kDomain]);
  writer_.Seal(block.first(kDescriptorSize), TagId::FileSet, EntryAddress(kFileSetIndex).block);
}

// The first of its blocks is the entry itself; the others continue it.
void FileStructure::FillEntry(uint32_t node, uint32_t part, Block block) {
  const AllocationForm form = FormOf(node);
  const size_t in_entry = writer_.EntryCapacity(form);
  const size_t in_continuation = DescriptorWriter::ContinuationCapacity(form);
  const uint32_t index = entries_[node] + part;

  const DataRuns runs = tree_.RunsOf(node);
  ListAllocations(node, runs, &allocations_);
  // Each earlier block gave one place to a pointer. With 10 places in the entry and 20 in a
  // continuation, part 1 starts at descriptor 9 and part 2 at 28.
  const size_t first = part == 0 ? 0 : in_entry - 1 + (part - 1) * (in_continuation - 1);
  std::span<Allocation> own = std::span(allocations_).subspan(first);
  if (index + 1 < EntryEnd(node)) {
    // More descriptors remain than fit, so this many are there. The pointer overwrites the last
    // one taken, which comes first in the next block, from a list built afresh.
    own = own.first(part == 0 ? in_entry : in_continuation);
    own.back() = {EntryAddress(index + 1), kBlockSize, ExtentType::Continuation};
  }

  const uint32_t location = EntryAddress(index).block;
  if (part == 0) return writer_.WriteEntry(block, location, GetEntryFields(node, runs), own);
  writer_.WriteContinuation(block, location, form, own);
}

// A folder's contents are made a block at a time, since a folder may hold very many files.
void FileStructure::FillContents(uint32_t folder, uint32_t part, Block block) {
  // Going back means starting over, since the place of an identifier depends on those before it.
  if (contents_.empty() || contents_place_.folder != folder || part < contents_part_) {
    StartContents(folder);
  }
  // Asking again for the current block writes nothing new, as the identifiers that begin in it are
  // already done.
  for (WriteContentsBlock(); contents_part_ < part; WriteContentsBlock()) NextContentsBlock();
  std::copy_n(contents_.begin(), kBlockSize, block.begin());
}

// Must add up exactly as WriteIdentifier() does, including the growth near block ends, or the
// contents would not match their recorded size. The parent comes first, without a name.
uint64_t FileStructure::MeasureContents(uint32_t folder) const {
  uint64_t size = file_identifier::Size(0, 0);
  for (const TreeNode& child : tree_.Children(folder)) {
    const size_t name_size = child.name_size;
    size += file_identifier::Size(IdentifierUseLength(size, name_size), name_size);
  }
  return size;
}

void FileStructure::StartContents(uint32_t folder) {
  contents_place_ = ContentsOf(folder);
  // An identifier may begin in the last bytes of the block, so there is room for the longest one
  // behind it.
  contents_.assign(kBlockSize + kMaxIdentifierSize, 0);
  contents_part_ = 0;
  next_identifier_ = 0;
  next_offset_ = 0;
}

// Writes the identifiers that begin in the block at the start of the room.
void FileStructure::WriteContentsBlock() {
  const uint32_t folder = contents_place_.folder;
  const ChildRange children = tree_.ChildrenOf(folder);
  const uint64_t end = (uint64_t{contents_part_} + 1) * kBlockSize;
  // Identifier 0 is the parent and 1 to `count` are the children, so an empty folder still has
  // one.
  for (; next_identifier_ <= children.count && next_offset_ < end; ++next_identifier_) {
    const bool is_parent = next_identifier_ == 0;
    const uint32_t node =
        is_parent ? tree_.ParentOf(folder) : children.first + next_identifier_ - 1;
    next_offset_ += WriteIdentifier(next_offset_, node, is_parent);
  }
}

// Keeps what the last identifiers wrote beyond the block.
void FileStructure::NextContentsBlock() {
  std::copy(contents_.begin() + kBlockSize, contents_.end(), contents_.begin());
  // The freed room must be zero again, because WriteIdentifier() adds bits to the characteristics
  // and leaves padding untouched.
  std::fill(contents_.end() - kBlockSize, contents_.end(), 0);
  ++contents_part_;
}

size_t FileStructure::WriteIdentifier(uint64_t offset, uint32_t node, bool as_parent) {
  using namespace file_identifier;
  const TreeNode& item = tree_[node];
  name_.clear();
  if (!as_parent) tree_.AppendName(node, &name_);
  const std::string_view name = name_;
  const size_t use_length = IdentifierUseLength(offset, name.size());
  const auto in_room = static_cast<size_t>(offset - uint64_t{contents_part_} * kBlockSize);
  const std::span<uint8_t> record(&contents_[in_room], Size(use_length, name.size()));

  WriteLittleEndian16(&record[kVersion], 1);
  if (item.is_folder()) record[kCharacteristics] |= kFolder;
  if (as_parent) record[kCharacteristics] |= kParent;
  if (item.hidden && !as_parent) record[kCharacteristics] |= kHidden;
  record[kNameLength] = static_cast<uint8_t>(name.size());
  WriteAllocation(&record[kEntry], AllocationForm::Long,
                  {EntryAddress(entries_[node]), kBlockSize});
  if (writer_.options().revision >= Revision::V200) {
    WriteLittleEndian32(&record[kUniqueId], static_cast<uint32_t>(UniqueId(node)));
  }
  WriteLittleEndian16(&record[kUseLength], static_cast<uint16_t>(use_length));
  if (use_length > 0) DescriptorWriter::WriteImplementation(&record[kUse]);
  std::ranges::copy(name, &record[kUse + use_length]);

  // The tag names the block in which the identifier begins, even when it runs on into the next.
  const uint32_t index = contents_place_.first + static_cast<uint32_t>(offset / kBlockSize);
  writer_.Seal(record, TagId::FileIdentifier, ContentsAddress(index).block);
  return record.size();
}

}  // namespace vorx::udf
