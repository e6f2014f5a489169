// How much room a data compilation takes, found without laying it out.
#pragma once

#include <cstdint>

#include "compilation/data/udf_compilation.h"

namespace vorx {

struct ItemSizes {
  uint64_t bytes = 0;
  uint64_t allocated = 0;  // bytes, in whole blocks
  uint64_t files = 0;
  uint64_t directories = 0;
};

// Of what is below the directory, which itself counts as one of the directories.
ItemSizes SumItemSizes(const CBaseIsoItemInfo& directory);
// The same without the files that are on the disc already. An empty file takes a block.
ItemSizes SumNewItemSizes(const CBaseIsoItemInfo& directory);
// The same with only the files that are on the disc already.
ItemSizes SumKeptItemSizes(const CBaseIsoItemInfo& directory);
// Of one file, which takes a block when it is empty, or of what is below a directory.
ItemSizes SizeOfItem(const CBaseIsoItemInfo& item);

// The blocks of the structures of all its file systems, with a margin.
uint64_t EstimateMetadataBlocks(CUDFCompilationImpl& compilation);

}  // namespace vorx
