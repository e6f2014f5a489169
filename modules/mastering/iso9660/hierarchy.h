#pragma once

#include <deque>
#include <string>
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

struct Directory {
  const mastering::SourceNode* node = nullptr;
  size_t path_length = 0;       // the identifiers from the root down to it, each with a separator
  Directory* parent = nullptr;  // the root is its own
  Directory* true_parent = nullptr;   // differs when the directory was relocated
  std::vector<Entry> subdirectories;  // the entries that have a directory, in their recorded order
  uint32_t subfolder_count = 0;       // as Rock Ridge shows them

  uint32_t block = 0;
  uint32_t size = 0;               // of its records, in bytes
  uint32_t continuation_size = 0;  // of the areas that follow them
};

// The directories of one name space, with their identifiers and in their recorded order. The
// entries of files are made whenever they are asked for, so that a large tree costs little memory.
class Hierarchy {
 public:
  // Throws mastering::MasteringError for a tree that breaks the limits.
  Hierarchy(const mastering::SourceNode& root, const HierarchyOptions& options);
  Hierarchy(const Hierarchy&) = delete;

  const HierarchyOptions& options() const { return options_; }
  const Directory& root() const { return directories_.front(); }
  // In the order of the path table (ECMA-119 6.9.1), which has parents before their children.
  std::vector<Directory*> directories() const;
  // In the order of ECMA-119 9.3.
  std::vector<Entry> ListEntries(const Directory& directory) const;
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
  void ListRelocationDirectory();
  void NumberDirectories();

  HierarchyOptions options_;
  std::deque<Directory> directories_;
  Directory* relocation_directory_ = nullptr;
  std::vector<PathTableRow> path_table_;
};

}  // namespace vorx::iso9660
