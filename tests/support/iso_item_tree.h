// The burn call's ISO records for a folder of the host, as a caller builds them.
#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include "platform/unicode.h"
#include "vorx/vorx.h"

namespace vorx::test {

// The tree of records for `path` and all below it. The texts they point into stay in `texts`;
// free the tree with VorxFreeIsoItemTree.
inline ISO_ITEM_RECORD* MakeIsoItemTree(const std::filesystem::path& path,
                                        std::deque<std::u16string>& texts) {
  ISO_ITEM_RECORD* item = VorxCreateIsoItem();
  item->nameWide = texts.emplace_back(FromUtf8(path.filename().string())).c_str();
  item->isDirectory = std::filesystem::is_directory(path);
  if (!item->isDirectory) {
    item->sourcePathWide = texts.emplace_back(FromUtf8(path.string())).c_str();
    return item;
  }
  ISO_ITEM_RECORD** link = &item->firstChild;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    *link = MakeIsoItemTree(entry.path(), texts);
    link = &(*link)->nextSibling;
  }
  return item;
}

}  // namespace vorx::test
