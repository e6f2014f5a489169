#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/iso9660/volume_descriptor.h"
#include "modules/mastering/source_tree.h"

namespace vorx::iso9660 {

struct HierarchyOptions {
  HierarchyKind kind = HierarchyKind::Primary;
  bool is_xa = false;
  bool rock_ridge = false;
  bool add_versions = false;  // ";1" behind the identifiers of files
  // Rock Ridge always relocates what lies below the eighth level. Without Rock Ridge such folders
  // are written where they are when this allows it, and refused otherwise.
  bool allow_deep_folders = true;
  bool allow_long_paths = true;  // of more than 255 bytes
};

struct Directory;

// A file or subdirectory as one directory lists it.
struct Entry {
  enum class Role {
    Plain,
    ChildLink,  // stands, as a file, where a relocated directory belongs
    Relocated,  // such a directory itself, or the one that holds them
  };

  const mastering::SourceNode* node = nullptr;
  std::string identifier;
  std::string rock_ridge_name;
  Directory* directory = nullptr;
  Role role = Role::Plain;
  bool is_renamed_for_rock_ridge = false;  // its Rock Ridge name is not the item's own
};

// An entry as a list answers it; the texts lie in the list.
struct ListedEntry {
  const mastering::SourceNode* node = nullptr;
  std::string_view identifier;
  // Nothing when the name is the item's own, which a listing does not keep.
  std::optional<std::string_view> rock_ridge_name;
  Directory* directory = nullptr;
  Entry::Role role = Entry::Role::Plain;
};

// Entries as they were named, before they are listed.
class NamedEntries {
 public:
  explicit NamedEntries(const std::vector<Entry>& entries) : entries_(entries) {}

  size_t size() const { return entries_.size(); }
  ListedEntry At(size_t index, std::string& /*wide*/) const {
    const Entry& entry = entries_[index];
    return {entry.node, entry.identifier, entry.rock_ridge_name, entry.directory, entry.role};
  }

 private:
  const std::vector<Entry>& entries_;
};

// A directory's entries in their recorded order, as the layout named and sorted them, kept for the
// writing. The texts of all lie in one block, a Joliet identifier of characters below U+0100 with
// one byte for each. A Rock Ridge name is kept only where it is not the item's own, and only the
// few entries that have a directory, a role or such a name say so, so that a large tree costs
// little memory.
class Listing {
 public:
  Listing() = default;
  // The entries' nodes are those of `nodes`, which outlive the listing. Throws
  // mastering::MasteringError when the texts are too long for one directory.
  Listing(const std::vector<Entry>& entries, const std::deque<mastering::SourceNode>& nodes);

  size_t size() const { return rows_.size(); }
  // The identifier lies in the listing or in `wide`, which the caller keeps for the next calls.
  ListedEntry At(size_t index, std::string& wide) const;
  // The entries' nodes in the order of the tree's.
  std::vector<const mastering::SourceNode*> NodesInTreeOrder() const;

 private:
  struct Row {
    uint32_t node;      // its index
    uint32_t text_end;  // in texts_, with kHasExtra and kIsNarrow; the texts begin where the row
                        // before ends
  };
  struct Extra {
    uint32_t row;
    uint32_t identifier_end;  // in texts_; a kept Rock Ridge name follows it up to the row's end
    Entry::Role role;
    bool has_rock_ridge_name;
    Directory* directory;
  };
  static constexpr uint32_t kHasExtra = uint32_t{1} << 31;
  // The identifier is kept without the high bytes of its UTF-16 units, which are all zero.
  static constexpr uint32_t kIsNarrow = uint32_t{1} << 30;
  static constexpr uint32_t kFlags = kHasExtra | kIsNarrow;

  const std::deque<mastering::SourceNode>* nodes_ = nullptr;
  std::vector<Row> rows_;
  std::vector<Extra> extras_;  // in the order of the rows
  std::string texts_;
};

struct Directory {
  const mastering::SourceNode* node = nullptr;
  size_t path_length = 0;       // the identifiers from the root down to it, each with a separator
  Directory* parent = nullptr;  // the root is its own
  Directory* true_parent = nullptr;   // differs when the directory was relocated
  std::vector<Entry> subdirectories;  // the entries that have a directory, in their recorded order
  uint32_t subfolder_count = 0;       // as Rock Ridge shows them
  Listing listing;                    // all its entries, once the hierarchy is made

  uint32_t block = 0;
  // In bytes, measured once the hierarchy is made: they do not depend on where anything lies.
  uint32_t size = 0;               // of its records
  uint32_t continuation_size = 0;  // of the areas that follow them
};

// The directories of one name space, with their identifiers and in their recorded order. Each
// directory is listed, named and sorted once, when the hierarchy is made.
class Hierarchy {
 public:
  // `root` is a node of `tree`, which outlives the hierarchy. Throws mastering::MasteringError for
  // a tree that breaks the limits.
  Hierarchy(const mastering::SourceTree& tree, const mastering::SourceNode& root,
            const HierarchyOptions& options);
  Hierarchy(const Hierarchy&) = delete;

  const HierarchyOptions& options() const { return options_; }
  const Directory& root() const { return directories_.front(); }
  // In the order of the path table (ECMA-119 6.9.1), which has parents before their children.
  std::vector<Directory*> directories() const;
  // In the order of ECMA-119 9.3.
  const Listing& ListEntries(const Directory& directory) const { return directory.listing; }
  std::vector<uint8_t> MakePathTable(ByteOrder order) const;

 private:
  struct Pending {
    Directory* directory;
    int level;
  };
  struct PathTableRow {
    Directory* directory;
    std::string_view identifier;
    uint16_t parent_number;
  };

  Directory& AddDirectory(const mastering::SourceNode& node, Directory* parent);
  void Fill(const Pending& at, std::vector<Pending>& pending);
  Pending Relocate(Entry& entry);
  std::vector<Entry> Gather(const Directory& directory) const;
  void ListRelocationDirectory();
  void NumberDirectories();
  void ListDirectories();
  void List(Directory& directory, const std::vector<Entry>& entries);

  HierarchyOptions options_;
  const std::deque<mastering::SourceNode>& nodes_;
  std::deque<Directory> directories_;
  Directory* relocation_directory_ = nullptr;
  std::vector<PathTableRow> path_table_;
  // The files of the directories that Fill() has named already, until they are listed.
  std::unordered_map<const Directory*, std::vector<Entry>> named_files_;
};

}  // namespace vorx::iso9660
