/*
 * Visits driver entries by recursion and looks up single children, both by way of EntryChildren.
 * An entry belongs to the iteration that yields it, so whoever wants to keep one must clone it.
 */
#include "fsaccess/drivers/entry_walk.h"

#include "contracts/file_system/entry_children.h"
#include "platform/text_case.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {

// The drivers refuse cycles and limit the depth, which bounds the recursion.
bool WalkEntryTree(const EntryOperation& operation, IVorxFileSystemEntry* entry) {
  if (entry == nullptr || !operation(*entry)) return false;
  bool last_answer = true;
  for (EntryChildren children(*entry); children.Get(); children.Next()) {
    // A false answer keeps the walk out of that child but does not stop its siblings: children
    // answering false and then true are both visited, and the folder's result is true.
    last_answer = WalkEntryTree(operation, children.Get());
  }
  return last_answer;
}

bool WalkVolume(const EntryOperation& operation, IVorxFileSystemVolume* volume) {
  const VorxPtr<IVorxFileSystemEntry> root(volume ? volume->GetRootEntry() : nullptr);
  return WalkEntryTree(operation, root.get());
}

VorxPtr<IVorxFileSystemEntry> FindChildByName(IVorxFileSystemEntry& folder,
                                              std::u16string_view name, NameCase name_case) {
  for (EntryChildren children(folder); children.Get(); children.Next()) {
    const std::u16string_view own = TextOrEmpty(children.Get()->GetName());
    if (name_case == NameCase::Significant ? own == name : EqualsNoCase(own, name)) {
      // Cloned, because the listing and its current child end when this function returns.
      return VorxPtr<IVorxFileSystemEntry>(children.Get()->Clone());
    }
  }
  return nullptr;
}

}  // namespace vorx
