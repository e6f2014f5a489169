// The files and folders of a volume, as the writer needs them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/udf/descriptors.h"
#include "foundation/time/portable_time.h"

namespace vorx::udf {

// Consecutive bytes of a file. All runs but a file's last are whole blocks long.
struct DataRun {
  uint64_t bytes = 0;
  uint32_t block = 0;  // from the start of the disc
  bool is_hole = false;
};

// A file's runs. Most files have one at most, which is kept in place.
class DataRuns {
 public:
  DataRuns() = default;
  DataRuns(DataRuns&&) = default;
  DataRuns& operator=(DataRuns&&) = default;

  const DataRun* begin() const { return several_ ? several_->data() : &first_; }
  const DataRun* end() const { return begin() + count_; }
  bool empty() const { return count_ == 0; }
  const DataRun& back() const { return begin()[count_ - 1]; }

  void push_back(const DataRun& run) {
    if (count_ == 0) {
      first_ = run;
    } else {
      if (!several_) several_ = std::make_unique<std::vector<DataRun>>(1, first_);
      several_->push_back(run);
    }
    ++count_;
  }

 private:
  DataRun first_;
  uint32_t count_ = 0;
  std::unique_ptr<std::vector<DataRun>> several_;  // all of them, when there is more than one
};

struct NodeTimes {
  CPortableTime created;
  CPortableTime modified;
  CPortableTime accessed;
};

struct TreeNode {
  DataRuns runs;

  uint32_t name_start = 0;  // in FileTree's names
  uint32_t name_size = 0;
  uint32_t parent = 0;
  uint32_t first_child = 0;
  uint32_t child_count = 0;
  FileType type = FileType::File;
  bool hidden = false;

  bool is_folder() const { return type == FileType::Folder; }
};

// Node 0 is the root, and the children of a folder are neighbours. The names, as EncodeText()
// makes them, lie one after another in one text; the root's is empty. The times are not kept:
// the tree asks its source for a node's times whenever its entry is written.
class FileTree {
 public:
  // `times` is called on the thread that fills the blocks, and must last as long as the tree.
  using TimesSource = std::function<NodeTimes(uint32_t node)>;

  FileTree() = default;
  explicit FileTree(TimesSource times) : times_(std::move(times)) {}

  size_t size() const { return nodes_.size(); }
  const TreeNode& operator[](size_t index) const { return nodes_[index]; }
  TreeNode& operator[](size_t index) { return nodes_[index]; }
  std::span<const TreeNode> nodes() const { return nodes_; }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

  std::string_view NameOf(const TreeNode& node) const {
    return std::string_view(names_).substr(node.name_start, node.name_size);
  }
  NodeTimes TimesOf(uint32_t node) const { return times_ ? times_(node) : NodeTimes(); }

  void reserve(size_t count) { nodes_.reserve(count); }
  // `node` gets `name`.
  void push_back(TreeNode node, std::string_view name) {
    node.name_start = static_cast<uint32_t>(names_.size());
    node.name_size = static_cast<uint32_t>(name.size());
    names_ += name;
    nodes_.push_back(std::move(node));
  }
  // Gives back the room that the names grew into beyond their size.
  void Seal() { names_.shrink_to_fit(); }

 private:
  std::vector<TreeNode> nodes_;
  std::string names_;
  TimesSource times_;
};

}  // namespace vorx::udf
