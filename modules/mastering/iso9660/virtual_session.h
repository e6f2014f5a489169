// What a session needs besides its file system to be a virtual one (see session_table.h).
#pragma once

#include "contracts/burn/generator.h"
#include "contracts/compilation/data_compilation.h"
#include "modules/mastering/image_plan.h"

namespace vorx::iso9660 {

// Whether the disc is to be continued, or is being continued, on a medium that has one track.
bool IsVirtualSession(CISO9660Compilation& compilation, const CTransferSettings& settings);

// Directly after the descriptors are placed. Both throw mastering::MasteringError.
void ReserveSessionHead(mastering::ImagePlan& plan);

// When all else is in the plan. The earlier sessions come from the compilation's chunk item.
void WriteSessionHead(CISO9660Compilation& compilation, mastering::ImagePlan& plan);

}  // namespace vorx::iso9660
