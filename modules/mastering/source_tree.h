// A compilation's items as the file-system writers see them, and where their data go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "modules/mastering/image_plan.h"

namespace vorx {
class CFileItem;
class CFileSystemItem;
class CISO9660Compilation;
}  // namespace vorx

namespace vorx::mastering {

struct Extent {
  // An imported UDF file may have parts that are not recorded, or lie inside its file entry.
  enum class Form { Blocks, Hole, Embedded };

  uint32_t block = 0;
  uint64_t size = 0;  // in bytes
  Form form = Form::Blocks;
};

enum class Placement : uint8_t {
  Free,      // this image holds the data, wherever their turn comes
  Fixed,     // this image holds the data, at a block that the item dictates
  Elsewhere  // an earlier session, a later track or the boot image holds the data
};

class SourceNode;
class SourceTree;

// The children of a folder, which are neighbours in the tree's nodes: a view of them as a sequence
// of pointers.
class SourceChildren {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = SourceNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = SourceNode* const*;
    using reference = SourceNode*;

    Iterator() = default;
    Iterator(SourceTree* tree, size_t index) : tree_(tree), index_(index) {}
    SourceNode* operator*() const;
    SourceNode* operator[](difference_type offset) const { return *(*this + offset); }
    Iterator& operator++() { return ++index_, *this; }
    Iterator operator++(int) { return {tree_, index_++}; }
    Iterator& operator--() { return --index_, *this; }
    Iterator operator--(int) { return {tree_, index_--}; }
    Iterator& operator+=(difference_type offset) { return index_ += offset, *this; }
    Iterator& operator-=(difference_type offset) { return index_ -= offset, *this; }
    friend Iterator operator+(Iterator at, difference_type offset) { return at += offset; }
    friend Iterator operator+(difference_type offset, Iterator at) { return at += offset; }
    friend Iterator operator-(Iterator at, difference_type offset) { return at -= offset; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    SourceTree* tree_ = nullptr;
    size_t index_ = 0;
  };

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const { return {tree_, first_}; }
  Iterator end() const { return {tree_, size_t{first_} + count_}; }
  SourceNode* operator[](size_t i) const { return begin()[static_cast<std::ptrdiff_t>(i)]; }
  SourceNode* front() const { return *begin(); }

 private:
  friend class SourceNode;
  friend class SourceTree;

  SourceTree* tree_ = nullptr;  // that of the node, which a file has as well
  uint32_t first_ = 0;
  uint32_t count_ = 0;
};

// One item. What costs time to ask an item (its size) is asked once and kept here. There is one
// for each item, so it is kept small.
class SourceNode final : public Content {
 public:
  CFileSystemItem* item = nullptr;
  CFileItem* file = nullptr;  // null for a folder
  SourceNode* parent = nullptr;
  SourceChildren children;  // in the compilation's order
  uint64_t size : 56 = 0;   // in bytes; a disc holds far less
  Placement placement : 2 = Placement::Free;
  uint32_t index = 0;        // position in SourceTree::nodes(), for side tables
  uint32_t start_block = 0;  // of a Free file: valid after PlaceFiles()

  // Only for imported data that are not one run of blocks. The tree keeps them, as few nodes have
  // any.
  const std::vector<Extent>& fragments() const;
  void SetFragments(std::vector<Extent> fragments);
  // When not empty, the content, in place of the fragments; the item keeps the bytes.
  ByteView held_data() const;
  void HoldData(ByteView data);

  bool is_folder() const { return file == nullptr; }
  bool IsHidden() const;
  // Where the data lie, in file order; nothing for an empty file.
  std::vector<Extent> Pieces() const;
  // The same, for a file system that knows only plain blocks: any other form is refused.
  std::vector<Extent> Extents() const;
  // The item's own name, and "/folder/name" made of such names.
  std::u16string Name() const;
  std::u16string Path() const;
  // Throws a MasteringError that names the item; `reason` is the rest of the sentence.
  [[noreturn]] void Refuse(std::string_view reason) const;

  std::shared_ptr<PFile> Open() const override;
  std::u16string Describe() const override;
  std::u16string PlainFilePath() const override;
};

// Owns the nodes; the items must outlive it, and it must outlive the plans that it fills.
// A layout calls AddTree(), ReserveFixedFiles() before anything else is allocated, and
// PlaceFiles() where the file data shall begin. All three throw MasteringError.
class SourceTree {
 public:
  SourceTree() = default;
  // The nodes refer to the tree.
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  // Adds the items at and below `root` and answers the root's node.
  SourceNode& AddTree(CFileSystemItem* root);

  // Every node; a folder comes before its children, and they are neighbours.
  const std::deque<SourceNode>& nodes() const { return nodes_; }
  std::deque<SourceNode>& nodes() { return nodes_; }

  void ReserveFixedFiles(ImagePlan& plan);
  // Gives each file one extent, without gaps, in the order of the compilation's file list (files
  // that it does not list follow in tree order), puts the contents into the plan and writes the
  // start blocks back to the items. An empty file takes no block.
  void PlaceFiles(CISO9660Compilation& compilation, ImagePlan& plan);

 private:
  friend class SourceNode;

  // What few nodes have, apart from them, so that a large tree costs little memory.
  struct Rarities {
    std::vector<Extent> fragments;
    ByteView held_data;
  };

  SourceNode& AddNode(CFileSystemItem* item, SourceNode* parent);
  std::vector<SourceNode*> FilesInOrder(CISO9660Compilation& compilation);
  const Rarities* FindRarities(const SourceNode& node) const;
  Rarities& RaritiesOf(const SourceNode& node);

  std::deque<SourceNode> nodes_;
  std::map<uint32_t, Rarities> rarities_;  // by the nodes' indices
};

inline SourceNode* SourceChildren::Iterator::operator*() const { return &tree_->nodes()[index_]; }

}  // namespace vorx::mastering
