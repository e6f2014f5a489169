#pragma once

#include "contracts/compilation/data_compilation.h"
#include "modules/mastering/image_plan.h"
#include "modules/mastering/source_tree.h"

namespace vorx::udf {

// Plans a session with a UDF volume, and for a bridge disc an ISO 9660 volume over the same file
// data. Every file that the session holds gets one run of blocks, which its extents extension
// records. When somebody else writes files of the session, behind the structures, the image ends
// with the structures and so lacks the closing anchors. Throws MasteringError.
mastering::ImagePlan LayOutSession(CUDFCompilation& compilation, mastering::SourceTree& sources,
                                   uint32_t first_block, bool is_virtual_session);

}  // namespace vorx::udf
