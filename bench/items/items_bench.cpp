// Times the item tree and the name assignment in memory: items_bench [SCALE]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "vorx/helpers.h"
#include "compilation/content/directory_container.h"
#include "compilation/items/iso_items_tree.h"
#include "compilation/items/portable_rock_ridge_info.h"
#include "compilation/names/item_names.h"
#include "platform/unicode.h"

namespace vorx {
namespace {

// Builds trees of items that have no files behind them, and prints how long work on them takes and
// how much the heap grows per item. The owner makes its root folder on construction, since items
// are then inserted below a parent. The two naming runs fill their trees before the clock starts,
// so only copying and naming count, while the container run times its own filling and emptying. A
// run's trees go when it returns, before the next one begins.
class Owner : public IsoItemOwner {
 public:
  Owner() {
    tree_.SetRoot(MakeItemFromFile(nullptr));
    root().SetAttributes(kFileAttributeDirectory);
  }

  CBaseIsoItemInfo& root() { return *tree_.GetRoot(); }
  CBaseIsoItemInfo& Add(CBaseIsoItemInfo& parent, const std::u16string& name, uint32_t attributes) {
    CBaseIsoItemInfo& item = *tree_.InsertItem(MakeItemFromFile(nullptr), &parent);
    item.SetName(name);
    item.SetAttributes(attributes);
    const FileInfoRecord info(name, {.attributes = attributes, .write_time = 1600000000});
    item.AddExtension(MakeVorxPtr<CPortableRockRidgeInfo>(info, name));
    return item;
  }
  // The ISO pass runs before the Joliet pass. A failure in either ends the program, so no time is
  // printed for a tree that is only partly named.
  void MakeAllNames() {
    CMakeIsoNames iso;
    CMakeJolietNames joliet;
    if (!root().ForEachDescendant(iso) || !root().ForEachDescendant(joliet)) std::abort();
  }

  NamingRules GetNamingRules() const override { return {}; }
  uint32_t GetMaxLongNameLength(std::u16string_view) const override { return kJolietNameLimit; }
  std::optional<CPortableTime> GetTimeForWriting() const override { return std::nullopt; }
  bool SortsInDvdVideoOrder() const override { return false; }
  CIsoItemsTree* GetFirstTree() const override { return &tree_; }

 private:
  // Mutable because the const GetFirstTree hands out a pointer through which the tree can be
  // changed.
  mutable CIsoItemsTree tree_;
};

std::u16string Numbered(const char* format, int number) {
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return FromUtf8(name);
}

template <typename Work>
void Measure(const char* title, int count, Work work) {
  const size_t heap_before = mallinfo2().uordblks;
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
  // The subtraction is done in double, so work that frees more than it allocates gives a negative
  // figure instead of wrapping around.
  const double grown = static_cast<double>(mallinfo2().uordblks) - heap_before;
  std::printf("%-42s %7d items %7.3f s %5.0f bytes each\n", title, count, time.count(),
              grown / count);
}

void CopyAndName(int count) {
  Owner source, target;
  CBaseIsoItemInfo* folder = nullptr;
  for (int i = 0; i < count; ++i) {
    // A new folder starts at every hundredth file: file 0 opens sub0000 before the pointer is
    // first used, and file 100 opens sub0001. The folders add to the heap growth but not to the
    // count.
    if (i % 100 == 0) {
      folder = &source.Add(source.root(), Numbered("sub%04d", i / 100), kFileAttributeDirectory);
    }
    source.Add(*folder, Numbered("%07d note on a matter.txt", i), 0);
  }
  Measure("copy with Rock Ridge, and name", count, [&] {
    target.root().AddItemsFrom(source.root());
    target.MakeAllNames();
  });
}

void NameOneFolder(const char* format, int count) {
  Owner owner;
  for (int i = 0; i < count; ++i) owner.Add(owner.root(), Numbered(format, i), 0);
  Measure(format, count, [&] { owner.MakeAllNames(); });
}

void UseContainer(int count) {
  Owner owner;
  CCompilationDirectoryContainer folder(&owner.root());
  Measure("container: look up, add, index, remove", count, [&] {
    for (int i = 0; i < count; ++i) {
      const std::u16string name = Numbered("file %d", i);
      if (!folder.ContainsEntry(name.c_str()))
        folder.AddProducedFile(name.c_str(), nullptr, 0, 0, 0);
    }
    // Goes from the last index down to 0: with a count of 3 it asks for 2, 1 and 0.
    for (int i = count; i-- > 0;) folder.GetEntry(i);
    while (folder.GetEntryCount() > 0) folder.RemoveEntry(folder.GetEntry(0)->GetName());
  });
}

}  // namespace
}  // namespace vorx

int main(int argc, char** argv) {
  // SCALE is 1 when left out. The largest count, 100000 times SCALE, must fit an int, which holds
  // up to 21474.
  const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
  vorx::CopyAndName(100000 * scale);
  vorx::NameOneFolder("Holiday photograph %06d.jpeg", 20000 * scale);
  vorx::NameOneFolder("IMG_%05d.JPG", 20000 * scale);
  vorx::UseContainer(100000 * scale);
}
