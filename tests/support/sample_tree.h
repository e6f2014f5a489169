// A tree with the cases on which file systems go wrong, for comparing what comes back.
#pragma once

#include <map>
#include <string>

#include "tests/support/memory_compilation.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

// Paths and contents. The path of a folder ends in '/'.
using FileMap = std::map<std::string, std::string>;

// Empty files and folders, sizes around a block, Unicode, names that differ only late, a name of
// `longest_name` characters, twelve levels, and a folder that takes several blocks.
FileMap SampleTree(size_t longest_name);

void AddTree(MemoryCompilation& compilation, const FileMap& tree);
void WriteTree(const TempFolder& temp, const std::string& folder, const FileMap& tree);

}  // namespace vorx::test
