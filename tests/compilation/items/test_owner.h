// A compilation that is nothing but a tree and a few settings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilation/content/content_volume.h"
#include "compilation/items/iso_items_tree.h"
#include "compilation/items/item_walk.h"
#include "compilation/names/name_assigner.h"
#include "platform/unicode.h"

namespace vorx::test {

using Item = CBaseIsoItemInfo;
using Names = std::vector<std::string>;

// Serves its items as their owner and the volume code as a content volume. The settings are plain
// members, read by the overrides at the moment of the call, so a test may change them after items
// exist.
class TestOwner : public IsoItemOwner, public ContentVolume {
 public:
  NamingRules rules;
  // Switches two things together: the limit of long names and the special order of DVD-Video
  // files.
  bool udf = false;
  std::optional<CPortableTime> time_for_writing;
  std::u16string iso_label, joliet_label, udf_label;
  uint32_t udf_revision = 0;
  // Mutable because GetFirstTree is const and yet hands out a tree that can be changed.
  mutable CIsoItemsTree tree;

  // The root comes from MakeItemFromFile like any other item, so it has this object as its owner
  // and follows its rules.
  TestOwner() {
    tree.SetRoot(MakeItemFromFile(nullptr));
    root().SetAttributes(kFileAttributeDirectory);
  }

  Item& root() { return *tree.GetRoot(); }

  // Appends a file, or a directory when the name ends in '/'.
  Item& Add(Item& parent, std::string_view name, uint64_t size = 0) {
    std::unique_ptr<Item> item = MakeItemFromFile(nullptr);
    if (name.ends_with('/')) {
      item->SetAttributes(kFileAttributeDirectory);
      name.remove_suffix(1);
    }
    item->SetName(FromUtf8(name));
    item->SetSize(size);
    // In an empty directory the last child is null, which puts the new item first; otherwise it
    // goes behind the last one, so items stand in the order of the calls.
    return *tree.InsertItem(std::move(item), &parent, parent.GetLastChild());
  }
  Item& Add(std::string_view name, uint64_t size = 0) { return Add(root(), name, size); }

  NamingRules GetNamingRules() const override { return rules; }
  uint32_t GetMaxLongNameLength(std::u16string_view name) const override {
    return udf ? GetUdfNameLimit(name) : kJolietNameLimit;
  }
  std::optional<CPortableTime> GetTimeForWriting() const override { return time_for_writing; }
  bool SortsInDvdVideoOrder() const override { return udf; }
  CIsoItemsTree* GetFirstTree() const override { return &tree; }

  std::u16string GetIsoVolumeName() override { return iso_label; }
  std::u16string GetJolietVolumeName() override { return joliet_label; }
  std::u16string GetUDFVolumeName() override { return udf_label; }
  void SetIsoVolumeName(std::u16string_view name) override { iso_label = name; }
  void SetJolietVolumeName(std::u16string_view name) override { joliet_label = name; }
  void SetUDFVolumeName(std::u16string_view name) override { udf_label = name; }
  void SetInterfaceUDFRevision(uint32_t number) override { udf_revision = number; }
};

// The names of everything below the directory, in pre-order.
inline Names NamesBelow(const Item& directory, NameKind kind = NameKind::Own) {
  Names names;
  for (Item& item : Descendants(directory)) names.push_back(ToUtf8(item.GetOrMakeName(kind)));
  return names;
}

inline std::string ReadAll(PFile& file) {
  std::string content;
  char piece[7];
  // Reads 7 bytes at a time so that content crosses several reads: 10 bytes come as 7 and 3. A
  // short read ends the loop, and 14 bytes therefore take a third read that returns 0.
  for (uint32_t read = sizeof piece; read == sizeof piece; content.append(piece, read)) {
    EXPECT_EQ(file.Read(piece, sizeof piece, &read), kFileOk);
  }
  return content;
}

}  // namespace vorx::test
