#pragma once

#include <memory>

#include "modules/mastering/image_plan.h"
#include "modules/udf/writer/volume_writer.h"

namespace vorx::udf {

// Has the plan make the region's blocks while it is streamed. `owner` is what the region needs.
void PutRegion(mastering::ImagePlan& plan, Region region, std::shared_ptr<const void> owner);

}  // namespace vorx::udf
