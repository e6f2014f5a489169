#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilation/data/api_iso_compilation.h"
#include "platform/unicode.h"
#include "support/text/text.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {

class DataCompilationTest : public LibraryTest {
 protected:
  // Appends the item, and the folders above it that are missing. A folder's path ends in '/'.
  CBaseIsoItemInfo& Add(std::u16string_view path, uint64_t size = 0) {
    CBaseIsoItemInfo* item = compilation_.GetRootItem();
    const std::vector<std::u16string> names = Split(path, u"/");
    for (const std::u16string& name : names) {
      if (name.empty()) break;
      CBaseIsoItemInfo* child = CIsoItemsTree::FindChild(name, NameKind::Own, item);
      if (child == nullptr) {
        auto made = compilation_.MakeItemFromFile(nullptr);
        made->SetName(name);
        if (&name != &names.back()) made->AddAttributes(kFileAttributeDirectory);
        child = compilation_.InsertTreeItem(std::move(made), item, item->GetLastChild());
      }
      item = child;
    }
    item->SetSize(size);
    return *item;
  }

  // The names along a file list, with a space after each.
  static std::string Listed(CFileItem* file) {
    std::string names;
    for (; file != nullptr; file = file->GetNextListed()) names += ToUtf8(file->GetName()) + ' ';
    return names;
  }

  CAPIIsoCompilation compilation_;
};

}  // namespace vorx::test
