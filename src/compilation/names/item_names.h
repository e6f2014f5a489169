// Gives the items of a tree names that are valid and, within their directory, unique.
#pragma once

#include "compilation/items/iso_item.h"
#include "compilation/names/naming_rules.h"

namespace vorx {

class CProgress;

// Makes the item's name of this kind from its own name, by the rules of its owner. The first call
// in a directory names all of its children in sibling order, keeping the names that the caller
// gave; later calls name the item and whichever siblings have no such name.
void MakeNames(CBaseIsoItemInfo& item, NameKind kind);

// Forgets the names that were made below the directory, so that new rules apply to them.
void DropMadeNames(CBaseIsoItemInfo& directory);

// For ForEachDescendant(): sees to it that every item has its name for one file system.
class CMakeNames : public CBaseIsoItemInfo::UnaryOperation {
 public:
  bool Apply(CBaseIsoItemInfo& parent, CBaseIsoItemInfo& item) override;
  bool CanContinue() override { return !IsAborted(); }
  // False after an abort, or after an item that cannot be named (which leaves an error entry).
  bool Succeeded() const { return succeeded_; }

 protected:
  CMakeNames(FileSystemNameKind kind, CProgress* progress) : kind_(kind), progress_(progress) {}

 private:
  bool IsAborted();

  const FileSystemNameKind kind_;
  CProgress* const progress_;
  bool succeeded_ = true;
};

class CMakeIsoNames : public CMakeNames {
 public:
  explicit CMakeIsoNames(CProgress* progress = nullptr)
      : CMakeNames(FileSystemNameKind::Iso9660, progress) {}
};

class CMakeJolietNames : public CMakeNames {
 public:
  explicit CMakeJolietNames(CProgress* progress = nullptr)
      : CMakeNames(FileSystemNameKind::Joliet, progress) {}
};

}  // namespace vorx
