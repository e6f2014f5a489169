// The files and folders of a volume, as the writer needs them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/udf/descriptors.h"
#include "foundation/time/portable_time.h"

namespace vorx::udf {

// Consecutive bytes of a file. All runs but a file's last are whole blocks long.
struct DataRun {
  uint32_t block = 0;  // from the start of the disc
  uint64_t bytes = 0;
  bool is_hole = false;
};

struct TreeNode {
  std::string name;  // as EncodeText() makes it; empty for the root
  FileType type = FileType::File;
  bool hidden = false;
  CPortableTime created;
  CPortableTime modified;
  CPortableTime accessed;

  uint32_t parent = 0;
  uint32_t first_child = 0;
  uint32_t child_count = 0;

  std::vector<DataRun> runs;

  bool is_folder() const { return type == FileType::Folder; }
};

// Node 0 is the root, and the children of a folder are neighbours.
using FileTree = std::vector<TreeNode>;

}  // namespace vorx::udf
