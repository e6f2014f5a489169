#pragma once

#include <deque>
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
};

// An entry as a listing answers it; the texts lie in the listing.
struct ListedEntry {
  const mastering::SourceNode* node = nullptr;
  std::string_view identifier;
  std::string_view rock_ridge_name;
  Directory* directory = nullptr;
  Entry::Role role = Entry::Role::Plain;
};

// A directory's entries in their recorded order, as the layout named and sorted them, kept for the
// writing. The texts of all lie in one block, a Joliet identifier of characters below U+0100 with
// one byte for each, and only the few entries that have a directory or a role say so, so that a
// large tree costs little memory.
class Listing {
 public:
  Listing() = default;
  // The entries' nodes are those of `nodes`, which outlive the listing. Throws
  // mastering::MasteringError when the texts are too long for one directory.
  Listing(const std::vector<Entry>& entries, const std::deque<mastering::SourceNode>& nodes);

  size_t size() const { return rows_.size(); }
  // The identifier lies in the listing or in `wide`, which the caller keeps for the next calls.
  ListedEntry At(size_t index, std::string& wide) const;

 private:
  struct Row {
    uint32_t node;            // its index
    uint32_t identifier_end;  // in texts_, with kHasExtra; the identifier begins where the row
                              // before ends
    uint32_t name_end;  // of the Rock Ridge name, which follows the identifier; with kIsNarrow
  };
  struct Extra {
    uint32_t row;
    Entry::Role role;
    Directory* directory;
  };
  static constexpr uint32_t kHasExtra = uint32_t{1} << 31;
  // The identifier is kept without the high bytes of its UTF-16 units, which are all zero.
  static constexpr uint32_t kIsNarrow = uint32_t{1} << 31;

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
  uint32_t size = 0;               // of its records, in bytes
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

  HierarchyOptions options_;
  const std::deque<mastering::SourceNode>& nodes_;
  std::deque<Directory> directories_;
  Directory* relocation_directory_ = nullptr;
  std::vector<PathTableRow> path_table_;
  // The files of the directories that Fill() has named already, until they are listed.
  std::unordered_map<const Directory*, std::vector<Entry>> named_files_;
};

}  // namespace vorx::iso9660
