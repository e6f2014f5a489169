// Walks and searches the trees of file-system drivers.
#pragma once

#include <functional>
#include <string_view>

#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx {

// Answers whether the entry's children are to be visited.
using EntryOperation = std::function<bool(IVorxFileSystemEntry& entry)>;

// Depth first, a folder before its children; a folder that cannot be listed counts as empty. The
// answer is that of the last entry visited, and false for null.
bool WalkEntryTree(const EntryOperation& operation, IVorxFileSystemEntry* entry);
bool WalkVolume(const EntryOperation& operation, IVorxFileSystemVolume* volume);

enum class NameCase { Ignored, Significant };

// The first child of that name, or null.
VorxPtr<IVorxFileSystemEntry> FindChildByName(IVorxFileSystemEntry& folder,
                                              std::u16string_view name, NameCase name_case);

}  // namespace vorx
