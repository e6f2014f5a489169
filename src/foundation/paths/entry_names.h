// How an enumeration spells the names that it delivers.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/paths/dir_entry.h"

namespace vorx {

// Rewrites the name of an entry of `directory` as the flags ask.
void ApplyNameRules(std::u16string_view directory, EnumerationFlags flags,
                    platform::FolderEntry* entry);

// Two settings of the section "Browser". Each is read once, or again when `force` is set.
bool GetShowDosNamesLikeWindowsExplorer(bool force = false);
bool GetShowPureUpperNamesInDownCases(bool force = false);

// FindPathEntry() with usable names, spelled as those settings ask.
std::unique_ptr<CDirEntry> FindWithBrowserOptions(std::u16string_view path);

}  // namespace vorx
