#pragma once

#include "compilation/tracks/item_records.h"
#include "vorx/file_system.h"

namespace vorx {

// Makes a record for everything below `folder`, in the driver's order. The first folder that cannot
// be listed, or that is nested too deeply, ends the walk; `items` then has the records before it.
FSResult CopyFSTreeToVorxIsoItemTree(IVorxFileSystemEntry& folder, IsoItemTree& items);

}  // namespace vorx
