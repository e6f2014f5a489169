#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::udf {

// The UDF volume that starts on `medium.track()`, if there is one.
fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium);

}  // namespace vorx::udf
