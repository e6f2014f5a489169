/*
 * Turns a compilation's items into a flat deque of nodes and settles which blocks their data take.
 * AddTree() walks the items breadth first, and a file is described as its node is added: size,
 * start block, placement and, for data held elsewhere, the pieces. ReserveFixedFiles() then claims
 * the blocks that items dictate, and PlaceFiles() gives out the others from the same ImagePlan.
 * Pieces and held bytes sit in a map of the tree under the node's index, which a node reaches
 * through the tree pointer in its `children`.
 */
#include "modules/mastering/source_tree.h"

#include <algorithm>
#include <optional>

#include "contracts/compilation/data_compilation.h"
#include "foundation/files/mem_pfile.h"
#include "modules/mastering/mastering_error.h"
#include "platform/unicode.h"

namespace vorx::mastering {
namespace {

// There is one for each item, and a block of the tree's deque holds eight of 64 bytes.
static_assert(sizeof(SourceNode) <= 64);

// Embedded is tested first and so wins over a hole when both flags are set.
Extent::Form FormOf(const VorxUDFDataExtent& extent) {
  if (extent.flags & VorxUDFDataExtent::kEmbedded) return Extent::Form::Embedded;
  return extent.flags & VorxUDFDataExtent::kHole ? Extent::Form::Hole : Extent::Form::Blocks;
}

bool IsPlain(const Extent& extent) { return extent.form == Extent::Form::Blocks; }

// The pieces of imported data, unless they amount to one run from the item's start block. The
// driver counted from the start of a partition, and the start block is that of the first piece.
std::vector<Extent> FragmentsOf(const SourceNode& node) {
  const auto* recorded = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*node.item);
  // An empty answer stands for one plain run, which Pieces() makes up from the start block and the
  // size.
  if (!recorded) return {};
  std::vector<Extent> fragments;
  std::optional<uint64_t> shift;
  uint64_t left = node.size;
  VorxUDFDataExtent extent;
  for (uint32_t i = 0; left > 0 && recorded->GetExtent(i, &extent) == FSResult::Ok; ++i) {
    // The last extent is cut to what is left of the size: with 3000 bytes left, an extent of 4096
    // gives a piece of 3000.
    Extent piece{.size = std::min(left, extent.length), .form = FormOf(extent)};
    if (piece.size == 0) continue;
    left -= piece.size;
    if (IsPlain(piece)) {
      // The first plain piece sets the shift for all later ones. It may be negative, which
      // unsigned wrapping allows for: a start block of 100 and a first block of 300 move a piece
      // at 350 to 150.
      if (!shift) shift = node.start_block - extent.first_block;
      piece.block = static_cast<uint32_t>(extent.first_block + *shift);
    }
    // Ends are compared in bytes, so a piece that stops inside a block is never joined: two full
    // blocks at 100 join with a piece at 102, one and a half blocks at 100 do not.
    if (IsPlain(piece) && !fragments.empty() && IsPlain(fragments.back()) &&
        uint64_t{fragments.back().block} * kBlockSize + fragments.back().size ==
            uint64_t{piece.block} * kBlockSize) {
      fragments.back().size += piece.size;
    } else {
      fragments.push_back(piece);
    }
  }
  // A single hole or embedded piece is kept, because its form would be lost in a plain start block
  // and size.
  if (fragments.size() < 2 && std::ranges::all_of(fragments, IsPlain)) return {};
  if (left > 0) node.Refuse("was imported with fewer data than its size.");
  return fragments;
}

// The node's item, parent, index and tree pointer must be set before this: Refuse() builds a path
// from the parents, and SetFragments() finds its entry through the tree by the index.
void DescribeFile(SourceNode& node) {
  const uint64_t size = node.file->GetDataLength();
  // Tested before the size is stored, as the 56-bit field could not hold this value.
  if (size == UINT64_MAX) node.Refuse("has no known size.");
  if (BlocksFor(size) > UINT32_MAX) node.Refuse("is too large for a disc.");
  node.size = size;
  node.start_block = node.file->GetStartBlock();
  const EntryKind kind = node.file->GetEntryKind();
  const std::optional<uint32_t> fixed_block = node.file->GetFixedBlock();
  // Free, the default, is left only to a New file without a fixed block.
  if (kind != EntryKind::New && kind != EntryKind::Fixed) {
    node.placement = Placement::Elsewhere;
    node.SetFragments(FragmentsOf(node));
  } else if (kind == EntryKind::Fixed || fixed_block) {
    node.placement = Placement::Fixed;
    node.start_block = fixed_block.value_or(node.start_block);
  }
}

// Takes the turn of one file; `node.file` must not be null. A New file fixed at block 500 with 20
// blocks passes 520 to SkipTo(), while one of kind Fixed leaves the plan's position alone.
void PlaceFile(SourceNode& node, ImagePlan& plan) {
  if (node.placement == Placement::Free) {
    node.start_block = plan.Allocate(BlocksFor(node.size));
  } else if (node.placement == Placement::Fixed && node.file->GetEntryKind() == EntryKind::New) {
    // It has a turn in the list as well as a block, so the files after it belong behind it.
    plan.SkipTo(node.start_block + BlocksFor(node.size));
  }
  if (node.placement != Placement::Elsewhere) plan.PutContent(node.start_block, node.size, node);
  node.item->SetStartBlock(node.start_block);
}

}  // namespace

bool SourceNode::IsHidden() const {
  return item->GetAttributeBits() & CFileSystemItem::kHiddenAttribute;
}

std::vector<Extent> SourceNode::Extents() const {
  if (!std::ranges::all_of(fragments(), IsPlain)) {
    Refuse("was imported in a form that only UDF can describe.");
  }
  return Pieces();
}

// Held data have no fragments, as HoldData() clears them, so they too come out as one run from the
// start block.
std::vector<Extent> SourceNode::Pieces() const {
  if (size == 0 || !fragments().empty()) return fragments();
  return {{start_block, size}};
}

// The reference leads into the map entry, which stays put when other nodes get theirs, but its
// contents change with SetFragments() or HoldData() on this node.
const std::vector<Extent>& SourceNode::fragments() const {
  static const std::vector<Extent> kNone;
  const auto* rarities = children.tree_->FindRarities(*this);
  return rarities ? rarities->fragments : kNone;
}

// An empty list makes no entry, yet it must still replace the list of an entry that exists.
void SourceNode::SetFragments(std::vector<Extent> fragments) {
  if (fragments.empty() && !children.tree_->FindRarities(*this)) return;
  children.tree_->RaritiesOf(*this).fragments = std::move(fragments);
}

ByteView SourceNode::held_data() const {
  const auto* rarities = children.tree_->FindRarities(*this);
  return rarities ? rarities->held_data : ByteView();
}

void SourceNode::HoldData(ByteView data) {
  auto& rarities = children.tree_->RaritiesOf(*this);
  rarities.held_data = data;
  rarities.fragments.clear();
}

std::u16string SourceNode::Name() const { return std::u16string(item->GetName()); }

// The root's own name is left out: file c in folder b below the root gives "/b/c".
std::u16string SourceNode::Path() const {
  if (!parent) return u"/";
  std::u16string path;
  for (const SourceNode* node = this; node->parent; node = node->parent) {
    path.insert(0, u"/" + node->Name());
  }
  return path;
}

void SourceNode::Refuse(std::string_view reason) const {
  throw MasteringError("\"" + ToUtf8(Path()) + "\" " + std::string(reason));
}

std::shared_ptr<PFile> SourceNode::Open() const {
  const ByteView data = held_data();
  if (data.empty()) return file->OpenContentFile();
  return std::make_shared<CMemPFile>(data.data(), data.size());
}

// Held bytes replace the file's content, so its path must not be given out for them.
std::u16string SourceNode::PlainFilePath() const {
  return held_data().empty() && file ? file->GetPlainContentPath() : std::u16string();
}

std::u16string SourceNode::Describe() const { return u"\"" + Path() + u"\""; }

const SourceTree::Rarities* SourceTree::FindRarities(const SourceNode& node) const {
  if (rarities_.empty()) return nullptr;
  const auto found = rarities_.find(node.index);
  return found == rarities_.end() ? nullptr : &found->second;
}

// Creates the entry if there is none, so mere queries go through FindRarities().
SourceTree::Rarities& SourceTree::RaritiesOf(const SourceNode& node) {
  return rarities_[node.index];
}

// A deque that grows at its end leaves its elements in place, so parent pointers and the caller's
// references stay valid.
SourceNode& SourceTree::AddNode(CFileSystemItem* item, SourceNode* parent) {
  SourceNode& node = nodes_.emplace_back();
  node.item = item;
  node.file = item->AsFile();
  node.parent = parent;
  node.index = static_cast<uint32_t>(nodes_.size() - 1);
  node.children.tree_ = this;
  if (node.file) DescribeFile(node);
  if (parent) {
    // A folder's children are added one after the other.
    SourceChildren& children = parent->children;
    if (children.empty()) children.first_ = node.index;
    ++children.count_;
  }
  return node;
}

SourceNode& SourceTree::AddTree(CFileSystemItem* root) {
  if (!root) throw MasteringError("The compilation has no root folder.");
  SourceNode& top = AddNode(root, nullptr);
  // The deque doubles as the queue of folders still to visit. Going breadth first keeps siblings
  // adjacent: a root with folder a, holding x, and file b gives root, a, b, x. Depth first would
  // put x between a and b and break SourceChildren.
  for (size_t next = top.index; next < nodes_.size(); ++next) {
    SourceNode& folder = nodes_[next];
    if (!folder.is_folder()) continue;
    for (auto* child = folder.item->GetFirstChild(); child;
         child = folder.item->GetNextChild(child)) {
      AddNode(child, &folder);
    }
  }
  return top;
}

void SourceTree::ReserveFixedFiles(ImagePlan& plan) {
  for (const SourceNode& node : nodes_) {
    if (node.placement == Placement::Fixed &&
        !plan.Reserve(node.start_block, BlocksFor(node.size))) {
      node.Refuse("is fixed at block " + std::to_string(node.start_block) + ", which is not free.");
    }
  }
}

namespace {

// The nodes of files by their items, to be looked up by halves: one block rather than a table
// that allocates for every file.
class FileIndex {
 public:
  explicit FileIndex(std::deque<SourceNode>& nodes) {
    for (SourceNode& node : nodes) {
      if (node.file) by_item_.emplace_back(node.file, &node);
    }
    std::ranges::sort(by_item_, {}, &Entry::first);
  }

  SourceNode* Find(const CFileItem* file) const {
    // The search stops at the first entry not below `file`, which may belong to another item,
    // hence the second test.
    const auto found = std::ranges::lower_bound(by_item_, file, {}, &Entry::first);
    return found == by_item_.end() || found->first != file ? nullptr : found->second;
  }

 private:
  using Entry = std::pair<const CFileItem*, SourceNode*>;
  std::vector<Entry> by_item_;
};

}  // namespace

// The list nearly always names the files in tree order, and then no index is needed.
std::vector<SourceNode*> SourceTree::FilesInOrder(CISO9660Compilation& compilation) {
  std::optional<FileIndex> index;
  std::vector<bool> is_placed(nodes_.size());
  std::vector<SourceNode*> files;
  size_t next = 0;  // the first node that may be the next file in tree order
  // `next` only moves forward, so all calls together pass over the nodes once.
  const auto next_in_tree = [&] {
    while (next < nodes_.size() && (!nodes_[next].file || is_placed[next])) ++next;
    return next < nodes_.size() ? &nodes_[next] : nullptr;
  };
  for (CFileItem* file = compilation.GetFirstOrderedFile(); file; file = file->GetNextListed()) {
    SourceNode* node = next_in_tree();
    // With a, b, c in the tree and c, a, b in the list, c is looked up in the index, then a and b
    // match the guess again.
    if (!node || node->file != file) {
      if (!index) index.emplace(nodes_);
      node = index->Find(file);
    }
    // A listed file that has no node, or is listed a second time, is passed over, so no file is
    // placed twice.
    if (!node || is_placed[node->index]) continue;
    is_placed[node->index] = true;
    files.push_back(node);
  }
  for (SourceNode& node : nodes_) {
    if (node.file && !is_placed[node.index]) files.push_back(&node);
  }
  return files;
}

void SourceTree::PlaceFiles(CISO9660Compilation& compilation, ImagePlan& plan) {
  for (SourceNode* node : FilesInOrder(compilation)) PlaceFile(*node, plan);
}

}  // namespace vorx::mastering
