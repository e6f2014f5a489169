#pragma once

#include <string_view>
#include <vector>

#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// A path within a volume: the entries from the root down to the current one, which it owns. A copy
// holds clones of them.
class CVorxFileSystemDirList {
 public:
  CVorxFileSystemDirList() = default;
  CVorxFileSystemDirList(const CVorxFileSystemDirList& other);
  CVorxFileSystemDirList(CVorxFileSystemDirList&&) = default;
  CVorxFileSystemDirList& operator=(CVorxFileSystemDirList other);

  // Null for an empty list.
  IVorxFileSystemEntry* GetCurrent() const;
  IVorxFileSystemEntry* GetCurrentUnlessRoot() const;

  // Both answer the new current entry, or null when nothing has changed: for a null entry, and at
  // the root.
  IVorxFileSystemEntry* Push(VorxPtr<IVorxFileSystemEntry> entry);
  IVorxFileSystemEntry* Pop();

  // Goes along a relative path. False when it leads nowhere; the list then stands part of the way.
  bool Follow(std::u16string_view path);

  // True when `other` is the same path or continues this one.
  bool LiesOnPathOf(const CVorxFileSystemDirList& other) const;

 private:
  bool Step(std::u16string_view component);

  std::vector<VorxPtr<IVorxFileSystemEntry>> entries_;
};

}  // namespace vorx
