// A file-system driver's entries over plain nodes, with faults on request.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vorx/entry_extensions.h"
#include "vorx/helpers.h"

namespace vorx::test {

// Serves a tree of plain nodes through the file-system driver's entry interface, so that tests can
// choose the contents, times and listing faults. MemoryFileSystem owns the nodes, and a
// MemoryEntry is a short-lived view of one node that also remembers its place among its siblings.
// A listing starts with GetFirstChild; GetNextChild then replaces the entry it is given with the
// following one, until the entry is null. Entries and file handles refer to the nodes without
// owning them, so the file system must outlive them.
struct MemoryNode {
  std::u16string name;
  bool is_folder = false;
  std::string content;
  uint64_t location = 0;
  std::vector<MemoryNode*> children;
  std::optional<size_t> unreadable_child;  // listing fails when it gets there
  std::optional<VorxFSTime> modified;
  std::optional<VorxFSTime> created;
  VorxPtr<IVorxFileSystemExtension> extension;
  int listings = 0;  // how often it has been listed
};

// The deque keeps nodes in place as it grows, so the references handed out and the child pointers
// stay valid.
class MemoryFileSystem {
 public:
  MemoryFileSystem() { nodes_.push_back({.is_folder = true}); }

  MemoryNode& root() { return nodes_.front(); }
  MemoryNode& AddFolder(MemoryNode& parent, std::u16string name) {
    MemoryNode& node = AddFile(parent, std::move(name), "");
    node.is_folder = true;
    return node;
  }
  MemoryNode& AddFile(MemoryNode& parent, std::u16string name, std::string content) {
    // The root is already counted, so the first node added gets location 101 and the next one 102;
    // the root itself stays at 0.
    nodes_.push_back({std::move(name), false, std::move(content), 100 + nodes_.size()});
    return *parent.children.emplace_back(&nodes_.back());
  }

 private:
  std::deque<MemoryNode> nodes_;
};

class MemoryEntry final : public VorxImplements<IVorxFileSystemEntry> {
 public:
  explicit MemoryEntry(MemoryNode& node, size_t position = 0) : node_(node), position_(position) {}

  IVorxFileSystemEntry* Clone() override { return new MemoryEntry(node_); }
  const char16_t* GetName() override { return node_.name.c_str(); }
  uint64_t GetLocation() override { return node_.location; }
  uint64_t GetSize() override { return node_.content.size(); }
  VORX_BOOL IsDirectory() override { return node_.is_folder; }

  int32_t GetExtensionCount() override { return node_.extension ? 1 : 0; }
  IVorxFileSystemExtension* GetExtension(int32_t) override { return node_.extension.get(); }
  IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) override {
    return node_.extension && node_.extension->GetType() == type ? node_.extension.get() : nullptr;
  }

  FSResult GetFirstChild(IVorxFileSystemEntry** child) override {
    // Counted before the check, so attempts on files and failed listings count too.
    ++node_.listings;
    return node_.is_folder ? GetChild(0, child) : FSResult::NotADirectory;
  }
  FSResult GetNextChild(IVorxFileSystemEntry** child) override {
    // The position must be read first, since EndChildren destroys the entry that holds it.
    const size_t next = static_cast<MemoryEntry*>(*child)->position_ + 1;
    EndChildren(child);
    return GetChild(next, child);
  }
  FSResult EndChildren(IVorxFileSystemEntry** child) override {
    (*child)->Destroy(VORX_DESTROY_AND_FREE);
    *child = nullptr;
    return FSResult::Ok;
  }

  FSResult OpenFile(IVorxFileSystemFileHandle** handle) override {
    *handle = new Handle(node_.content);
    return FSResult::Ok;
  }
  FSResult GetModificationTime(VorxFSTime* time) override { return Tell(node_.modified, time); }
  FSResult GetCreationTime(VorxFSTime* time) override { return Tell(node_.created, time); }
  FSResult GetAccessTime(VorxFSTime*) override { return FSResult::NotSupported; }

 private:
  class Handle final : public VorxImplements<IVorxFileSystemFileHandle> {
   public:
    explicit Handle(std::string_view content) : content_(content) {}

    int64_t Read(void* buffer, uint64_t count) override {
      // At the end of the content this copies nothing and answers 0. Seek keeps the position
      // within the content, as copy() would throw beyond it.
      const size_t read = content_.copy(static_cast<char*>(buffer), count, position_);
      position_ += read;
      return read;
    }
    int64_t Seek(int64_t offset, FSSeekOrigin origin) override {
      // With 10 bytes and the position at 4, -1 from Current gives 3 and -10 from End gives 0; +1
      // from End answers -1 and leaves the position at 4.
      if (origin == FSSeekOrigin::Current) offset += position_;
      if (origin == FSSeekOrigin::End) offset += content_.size();
      if (offset < 0 || static_cast<size_t>(offset) > content_.size()) return -1;
      return position_ = offset;
    }
    FSResult TakeError() override { return FSResult::Ok; }

   private:
    std::string_view content_;
    size_t position_ = 0;
  };

  FSResult GetChild(size_t position, IVorxFileSystemEntry** child) {
    *child = nullptr;
    // An empty optional equals no position. A value of 0 makes GetFirstChild fail, and the number
    // of children makes the listing fail after the last one.
    if (position == node_.unreadable_child) return FSResult::ReadFailed;
    if (position < node_.children.size()) {
      *child = new MemoryEntry(*node_.children[position], position);
    }
    // Past the last child the result is still Ok, and the null child marks the end; an empty
    // folder gives this at once.
    return FSResult::Ok;
  }

  static FSResult Tell(const std::optional<VorxFSTime>& known, VorxFSTime* time) {
    // An unknown time leaves the caller's value untouched.
    if (known) *time = *known;
    return known ? FSResult::Ok : FSResult::NotSupported;
  }

  MemoryNode& node_;
  const size_t position_;
};

}  // namespace vorx::test
