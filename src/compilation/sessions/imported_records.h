#pragma once

#include "compilation/tracks/item_records.h"
#include "vorx/file_system.h"

namespace vorx {

// Makes a record for everything below `folder`, in the driver's order. The first folder that cannot
// be listed, or that is nested too deeply, ends the walk; `items` then has the records before it.
FSResult CopyFSTreeToVorxIsoItemTree(IVorxFileSystemEntry& folder, IsoItemTree& items);

// Gives each file below `items` the name of the file below `names` whose data lie in the same
// place, and the folders above it the names of the folders above that one, where both lie equally
// deep. A name that would be given twice in one folder, or two names for one item, change nothing.
void TakeNamesOfSamePlaces(IVorxFileSystemEntry& names, ISO_ITEM_RECORD* items);

}  // namespace vorx
