#pragma once

#include "contracts/compilation/data_compilation.h"
#include "modules/mastering/source_tree.h"

namespace vorx::iso9660 {

// Places and fills the boot catalog and the boot image of a bootable compilation, and answers the
// catalog's block. An image that is shared holds the data of the files below `root`, whose nodes
// then point into it. Throws mastering::MasteringError.
uint32_t PlaceBootImage(CISO9660Compilation& compilation, mastering::SourceTree& tree,
                        const mastering::SourceNode& root, mastering::ImagePlan& plan);

}  // namespace vorx::iso9660
