// The ISO records of a folder, for the examples that burn one as it is.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "example_support.h"
#include "folder_listing.h"
#include "progress_display.h"

namespace example {

// A walk down a folder's tree. Links are followed, but not back into a folder that holds them;
// what is neither file nor folder is left out, and said so. Ctrl-C ends it.
class FolderWalk {
 public:
  // Calls visit(entry) for each file and folder in `folder`, which the walk enters.
  template <typename Visit>
  void List(const std::filesystem::path& folder, Visit visit) {
    walked_.push_back(IdentifyFolder(folder));
    ListFolder(folder, [&](const FolderEntry& entry) {
      if (interrupted) throw std::runtime_error("interrupted");
      if (!entry.is_folder && !entry.is_file) {
        std::fprintf(stderr, "Left out, as it is no file: %s\n", ToUtf8(entry.path).c_str());
      } else if (entry.is_folder &&
                 std::ranges::find(walked_, IdentifyFolder(entry.path)) != walked_.end()) {
        std::fprintf(stderr, "Left out, as it leads back to a folder that holds it: %s\n",
                     ToUtf8(entry.path).c_str());
      } else {
        visit(entry);
      }
    });
    walked_.pop_back();
  }

 private:
  std::vector<std::optional<FolderId>> walked_;  // from the top folder to the one being listed
};

// The items of a folder and of all below it, as a FolderWalk finds them.
class FolderItems {
 public:
  explicit FolderItems(const std::filesystem::path& folder) {
    AddFolder(std::filesystem::absolute(folder), &first_);
  }
  FolderItems(const FolderItems&) = delete;
  ~FolderItems() { VorxFreeIsoItemTree(first_); }

  ISO_ITEM_RECORD* first() const { return first_; }

 private:
  using Items = Owned<ISO_ITEM_RECORD, VorxFreeIsoItemTree>;

  void AddFolder(const std::filesystem::path& folder, ISO_ITEM_RECORD** link) {
    walk_.List(folder, [&](const FolderEntry& entry) {
      ISO_ITEM_RECORD* item = *link = MakeItem(entry);
      link = &item->nextSibling;
      if (entry.is_folder) AddFolder(entry.path, &item->firstChild);
    });
  }

  ISO_ITEM_RECORD* MakeItem(const FolderEntry& entry) {
    Items item(VorxCreateIsoItem());
    if (!item) throw std::bad_alloc();
    const std::optional<Text> wide = ToTextIfValid(entry.path);
    if (!wide) throw std::runtime_error("the name " + ToUtf8(entry.path) + " is no text");
    Text& path = paths_.emplace_back(*wide);
    item->sourcePathWide = path.c_str();
    item->nameWide = &path[path.rfind(std::filesystem::path::preferred_separator) + 1];
    item->isDirectory = entry.is_folder;
    return item.release();
  }

  ISO_ITEM_RECORD* first_ = nullptr;
  FolderWalk walk_;
  std::deque<Text> paths_;  // the items point into them
};

}  // namespace example
