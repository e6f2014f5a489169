// The files and folders of a volume, as the writer needs them.
#pragma once

#include <algorithm>
#include <cstdint>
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

// A file's runs. Most files have one at most, which is kept in place. A run of no bytes needs no
// descriptor, and is left out.
class DataRuns {
 public:
  DataRuns() = default;
  DataRuns(DataRuns&&) = default;
  DataRuns& operator=(DataRuns&&) = default;

  const DataRun* begin() const { return several_ ? several_->data() : &first_; }
  const DataRun* end() const {
    return several_ ? several_->data() + several_->size() : &first_ + (first_.bytes > 0);
  }
  bool empty() const { return begin() == end(); }
  const DataRun& back() const { return end()[-1]; }

  void push_back(const DataRun& run) {
    if (run.bytes == 0) return;
    if (empty()) {
      first_ = run;
      return;
    }
    if (!several_) several_ = std::make_unique<std::vector<DataRun>>(1, first_);
    several_->push_back(run);
  }

 private:
  DataRun first_;                                  // the only one, unless it has no bytes
  std::unique_ptr<std::vector<DataRun>> several_;  // all of them, when there is more than one
};

struct NodeTimes {
  CPortableTime created;
  CPortableTime modified;
  CPortableTime accessed;
};

// What the tree does not keep of its nodes, since their items hold it until the image is written.
// It is asked on the thread that fills the blocks, and answers the same for a node each time, but
// for the blocks of its runs, which change once when the files are placed.
class NodeSource {
 public:
  virtual ~NodeSource() = default;
  virtual NodeTimes TimesOf(uint32_t node) const = 0;
  // Appends the name, as EncodeText() makes it, to `out`; the root's is empty. It is `size`
  // bytes, as when the tree was made, or the source throws: the folder was laid out for that size.
  virtual void AppendName(uint32_t node, size_t size, std::string* out) const = 0;
  // None for a folder.
  virtual DataRuns RunsOf(uint32_t node) const = 0;
};

// A few bytes each, since there is one for every file.
struct TreeNode {
  uint8_t name_size = 0;  // bytes, encoded
  FileType type = FileType::File;
  bool hidden = false;

  bool is_folder() const { return type == FileType::Folder; }
};

// The nodes of a folder's children, which are neighbours.
struct ChildRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

// Node 0 is the root. The source must outlive the tree; without one, the nodes have no runs, and
// names of zeros.
class FileTree {
 public:
  explicit FileTree(std::unique_ptr<const NodeSource> source = nullptr)
      : source_(std::move(source)) {}

  size_t size() const { return nodes_.size(); }
  const TreeNode& operator[](size_t index) const { return nodes_[index]; }
  std::span<const TreeNode> nodes() const { return nodes_; }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

  // None for a file.
  ChildRange ChildrenOf(uint32_t node) const {
    if (!nodes_[node].is_folder()) return {};
    return FindFolder(node).children;
  }
  std::span<const TreeNode> Children(uint32_t node) const {
    const ChildRange children = ChildrenOf(node);
    return nodes().subspan(children.first, children.count);
  }
  // That of a folder; the root is its own.
  uint32_t ParentOf(uint32_t folder) const { return FindFolder(folder).parent; }

  NodeTimes TimesOf(uint32_t node) const { return source_ ? source_->TimesOf(node) : NodeTimes(); }
  // Exactly the node's name_size bytes.
  void AppendName(uint32_t node, std::string* out) const {
    if (source_) {
      source_->AppendName(node, nodes_[node].name_size, out);
    } else {
      out->resize(out->size() + nodes_[node].name_size);
    }
  }
  DataRuns RunsOf(uint32_t node) const {
    return source_ && !nodes_[node].is_folder() ? source_->RunsOf(node) : DataRuns();
  }

  void reserve(size_t count) { nodes_.reserve(count); }
  // A folder gives its parent and its children, which follow it.
  void push_back(TreeNode node, uint32_t parent = 0, ChildRange children = {}) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    if (node.is_folder()) folders_.push_back({index, parent, children});
    nodes_.push_back(node);
  }

 private:
  // Kept apart, since most nodes are files.
  struct Folder {
    uint32_t node = 0;
    uint32_t parent = 0;
    ChildRange children;
  };

  const Folder& FindFolder(uint32_t node) const {
    return *std::ranges::lower_bound(folders_, node, {}, &Folder::node);
  }

  std::vector<TreeNode> nodes_;
  std::vector<Folder> folders_;  // in the order of their nodes
  std::unique_ptr<const NodeSource> source_;
};

}  // namespace vorx::udf
