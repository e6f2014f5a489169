/*
 * Builds the directories of one name space out of a source tree and settles their names, order and
 * sizes. The constructor does all of it: Fill() walks the folders from a work list and may move
 * deep ones through Relocate(), the subdirectories are sorted, NumberDirectories() makes the path
 * table, and ListDirectories() measures each directory and packs its entries into a Listing. What
 * stays open is each directory's block, which the caller sets before it makes a path table to be
 * written.
 */
#include "modules/mastering/iso9660/hierarchy.h"

#include <algorithm>

#include "modules/mastering/iso9660/directory_encoder.h"
#include "modules/mastering/iso9660/identifiers.h"

namespace vorx::iso9660 {
namespace {

using mastering::SourceNode;

constexpr int kDeepestLevel = 8;  // ECMA-119 6.8.2.1; the root is level 1
constexpr int kRelocatedLevel = 3;
constexpr std::string_view kRelocationIdentifier = "RR_MOVED";
constexpr std::string_view kRelocationName = ".rr_moved";

// The folder at or below `folder` that lies deepest, so that an error names what must move.
const SourceNode& DeepestFolderBelow(const SourceNode& folder) {
  const SourceNode* deepest = &folder;
  size_t deepest_level = 0;
  std::vector<std::pair<const SourceNode*, size_t>> pending = {{&folder, 0}};
  while (!pending.empty()) {
    const auto [node, level] = pending.back();
    pending.pop_back();
    if (level > deepest_level) deepest = node, deepest_level = level;
    for (const SourceNode* child : node->children) {
      if (child->is_folder()) pending.push_back({child, level + 1});
    }
  }
  return *deepest;
}

}  // namespace

Hierarchy::Hierarchy(const mastering::SourceTree& tree, const SourceNode& root,
                     const HierarchyOptions& options)
    : options_(options), nodes_(tree.nodes()) {
  std::vector<Pending> pending = {{&AddDirectory(root, nullptr), 1}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    Fill(next, pending);
  }
  if (relocation_directory_) ListRelocationDirectory();
  // Sorting moves the entries, and the path table holds views into their identifiers, so this must
  // come before NumberDirectories(). The relocation directory is already among the root's entries,
  // to be sorted with its siblings.
  for (Directory& directory : directories_) SortEntries(directory.subdirectories, options_.kind);
  NumberDirectories();
  ListDirectories();
}

Directory& Hierarchy::AddDirectory(const SourceNode& node, Directory* parent) {
  // Entries, path table rows and other directories point to a directory; a deque does not move its
  // elements when one is added at the end. The first one added is the root.
  Directory& directory = directories_.emplace_back();
  directory.node = &node;
  directory.parent = directory.true_parent = parent ? parent : &directory;
  return directory;
}

void Hierarchy::Fill(const Pending& at, std::vector<Pending>& pending) {
  Directory& directory = *at.directory;
  // A folder without subfolders is not named here. Gather() does so when it is listed, so the
  // names of its files need not be kept until then.
  if (std::ranges::none_of(directory.node->children, &SourceNode::is_folder)) return;
  std::vector<Entry>& files = named_files_[&directory];
  for (Entry& named : NameEntries(*directory.node, options_)) {
    if (!named.node->is_folder()) {
      files.push_back(std::move(named));
      continue;
    }
    Entry& entry = directory.subdirectories.emplace_back(std::move(named));
    ++directory.subfolder_count;
    entry.directory = &AddDirectory(*entry.node, &directory);
    // A directory at level 7 has its children at level 8, which is still allowed; one at level 8
    // would have them at level 9. When deep folders may stay, the level just counts on.
    if (at.level < kDeepestLevel) {
      pending.push_back({entry.directory, at.level + 1});
    } else if (options_.rock_ridge) {
      pending.push_back(Relocate(entry));
    } else if (options_.allow_deep_folders) {
      pending.push_back({entry.directory, at.level + 1});
    } else {
      DeepestFolderBelow(*entry.node)
          .Refuse(
              "lies deeper than the eight levels of ISO 9660, and no Rock Ridge names can "
              "relocate it.");
    }
  }
}

Hierarchy::Pending Hierarchy::Relocate(Entry& entry) {
  if (!relocation_directory_) {
    relocation_directory_ = &AddDirectory(*root().node, &directories_.front());
  }
  // Both entries point to the same Directory, of which only `parent` changes; `true_parent` still
  // is the folder it came from. The running count serves as identifier, so the third folder moved
  // is "3" whatever its name, and moved folders cannot clash.
  Entry moved = entry;
  moved.role = Entry::Role::Relocated;
  moved.identifier = std::to_string(++relocation_directory_->subfolder_count);
  moved.directory->parent = relocation_directory_;
  relocation_directory_->subdirectories.push_back(moved);
  entry.role = Entry::Role::ChildLink;
  // The root is level 1 and the relocation directory level 2, so a moved folder starts at 3 and
  // has five more levels below it before its descendants are relocated in turn.
  return {entry.directory, kRelocatedLevel};
}

// Marked as relocated itself, it is hidden wherever Rock Ridge is understood.
void Hierarchy::ListRelocationDirectory() {
  // Identifiers of more than eight bytes are not claimed under this limit, but cannot equal a
  // candidate either. When "RR_MOVED" is taken, "RR_MOV_1" is tried next.
  UniqueIdentifiers identifiers(options_.kind, kRelocationIdentifier.size());
  for (const Entry& entry : Gather(root())) identifiers.Claim(entry.identifier);
  directories_.front().subdirectories.push_back(
      {root().node, identifiers.ClaimSimilar(std::string(kRelocationIdentifier)),
       std::string(kRelocationName), relocation_directory_, Entry::Role::Relocated, true});
}

void Hierarchy::NumberDirectories() {
  path_table_ = {{&directories_.front(), kSelfIdentifier, 1}};
  // The table grows while it is read, which visits the directories level by level; push_back may
  // move the rows, hence the index. With A and B in the root, both get parent number 1, and the
  // subdirectories of A then get 2.
  for (size_t row = 0; row < path_table_.size(); ++row) {
    for (const Entry& entry : path_table_[row].directory->subdirectories) {
      // A moved directory gets its one row through the relocation directory, not through the link
      // left in its old place.
      if (!entry.directory || entry.role == Entry::Role::ChildLink) continue;
      // A parent number is the row plus 1 in 16 bits. Row 65534 still gives 65535; a directory
      // behind it can have a row of its own but no subdirectories.
      if (row >= UINT16_MAX) entry.node->Refuse("exceeds the number of folders in ISO 9660.");
      path_table_.push_back({entry.directory, entry.identifier, static_cast<uint16_t>(row + 1)});
      entry.directory->path_length =
          path_table_[row].directory->path_length + entry.identifier.size() + 1;
    }
  }
}

std::vector<Directory*> Hierarchy::directories() const {
  std::vector<Directory*> result;
  for (const PathTableRow& row : path_table_) result.push_back(row.directory);
  return result;
}

// The files as Fill() named them, else named now, and then the subdirectories.
std::vector<Entry> Hierarchy::Gather(const Directory& directory) const {
  std::vector<Entry> entries;
  if (const auto named = named_files_.find(&directory); named != named_files_.end()) {
    entries = named->second;
  } else {
    entries = NameEntries(*directory.node, options_);
    std::erase_if(entries, [](const Entry& entry) { return entry.node->is_folder(); });
  }
  entries.insert(entries.end(), directory.subdirectories.begin(), directory.subdirectories.end());
  return entries;
}

// Each is measured while its items are at hand, and its listing keeps what the writing needs.
void Hierarchy::ListDirectories() {
  for (Directory& directory : directories_) {
    // This directory borrows the root's node, so Gather() would list the root's files in it.
    if (&directory == relocation_directory_) {
      List(directory, directory.subdirectories);
      continue;
    }
    std::vector<Entry> entries = Gather(directory);
    named_files_.erase(&directory);
    SortEntries(entries, options_.kind);
    List(directory, entries);
  }
}

void Hierarchy::List(Directory& directory, const std::vector<Entry>& entries) {
  const MeasuredDirectory measured = MeasureDirectory(directory, options_, entries);
  directory.size = static_cast<uint32_t>(measured.records);
  directory.continuation_size = static_cast<uint32_t>(measured.continuation);
  directory.listing = Listing(entries, nodes_);
}

namespace {

// Big-endian UTF-16 whose high bytes are all zero; no other identifier has zero bytes.
bool IsNarrowable(std::string_view identifier) {
  if (identifier.empty() || identifier.size() % 2 != 0) return false;
  for (size_t i = 0; i < identifier.size(); i += 2) {
    if (identifier[i] != '\0') return false;
  }
  return true;
}

// The bytes 00 41 00 42 become 41 42.
void AppendNarrowed(std::string& out, std::string_view identifier) {
  const size_t start = out.size();
  out.resize(start + identifier.size() / 2);
  for (size_t i = 1; i < identifier.size(); i += 2) out[start + i / 2] = identifier[i];
}

void Widen(std::string_view narrow, std::string& wide) {
  wide.assign(narrow.size() * 2, '\0');
  for (size_t i = 0; i < narrow.size(); ++i) wide[2 * i + 1] = narrow[i];
}

}  // namespace

Listing::Listing(const std::vector<Entry>& entries, const std::deque<SourceNode>& nodes)
    : nodes_(&nodes) {
  rows_.reserve(entries.size());
  std::vector<bool> narrow(entries.size());
  size_t size = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    narrow[i] = IsNarrowable(entry.identifier);
    size += entry.identifier.size() / (narrow[i] ? 2 : 1);
    if (entry.is_renamed_for_rock_ridge) size += entry.rock_ridge_name.size();
  }
  // An offset shares its 32 bits with two flags, which leaves 2^30 - 1 as the highest. The total
  // is checked before any offset is made, since a larger one would run into the flags.
  if (size > ~kFlags) entries.front().node->Refuse("holds more names than a directory can.");
  texts_.reserve(size);
  for (const Entry& entry : entries) {
    const bool is_narrow = narrow[rows_.size()];
    if (is_narrow) {
      AppendNarrowed(texts_, entry.identifier);
    } else {
      texts_ += entry.identifier;
    }
    const auto identifier_end = static_cast<uint32_t>(texts_.size());
    if (entry.is_renamed_for_rock_ridge) texts_ += entry.rock_ridge_name;
    auto text_end = static_cast<uint32_t>(texts_.size());
    if (is_narrow) text_end |= kIsNarrow;
    // Rows are added in ascending order, so extras_ is sorted by row as the binary search in At()
    // needs. The flag promises that search a match.
    if (entry.directory || entry.role != Entry::Role::Plain || entry.is_renamed_for_rock_ridge) {
      extras_.push_back({static_cast<uint32_t>(rows_.size()), identifier_end, entry.role,
                         entry.is_renamed_for_rock_ridge, entry.directory});
      text_end |= kHasExtra;
    }
    rows_.push_back({entry.node->index, text_end});
  }
  extras_.shrink_to_fit();
}

ListedEntry Listing::At(size_t index, std::string& wide) const {
  const Row& row = rows_[index];
  const uint32_t start = index == 0 ? 0 : rows_[index - 1].text_end & ~kFlags;
  const uint32_t end = row.text_end & ~kFlags;
  const std::string_view texts = texts_;
  ListedEntry entry{.node = &(*nodes_)[row.node], .identifier = texts.substr(start, end - start)};
  if (row.text_end & kHasExtra) {
    const Extra& extra = *std::ranges::lower_bound(extras_, index, {}, &Extra::row);
    entry.directory = extra.directory;
    entry.role = extra.role;
    entry.identifier = texts.substr(start, extra.identifier_end - start);
    if (extra.has_rock_ridge_name) {
      entry.rock_ridge_name = texts.substr(extra.identifier_end, end - extra.identifier_end);
    }
  }
  // Widened last, once the view has its final end. The identifier then points into `wide`, so the
  // next call with the same string can overwrite it.
  if (row.text_end & kIsNarrow) {
    Widen(entry.identifier, wide);
    entry.identifier = wide;
  }
  return entry;
}

std::vector<const SourceNode*> Listing::NodesInTreeOrder() const {
  std::vector<uint32_t> indices;
  indices.reserve(rows_.size());
  for (const Row& row : rows_) indices.push_back(row.node);
  std::ranges::sort(indices);
  std::vector<const SourceNode*> nodes;
  nodes.reserve(indices.size());
  for (const uint32_t index : indices) nodes.push_back(&(*nodes_)[index]);
  return nodes;
}

std::vector<uint8_t> Hierarchy::MakePathTable(ByteOrder order) const {
  std::vector<uint8_t> table;
  for (const PathTableRow& row : path_table_) {
    AppendPathTableRecord(table, order, row.identifier, row.directory->block, row.parent_number);
  }
  return table;
}

}  // namespace vorx::iso9660
