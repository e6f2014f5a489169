// A burn that writes its compilation into an image file first, and then burns that image: a copy
// of a disc that is not made on the fly.
#pragma once

#include <string>

#include "contracts/compilation/compilation.h"
#include "contracts/progress.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

class CDRDriver;

struct ImagePass {
  std::u16string image_name;    // the file that the first pass writes
  bool delete_image = false;    // once the second pass is over, whatever its outcome
  CDRDriver* source = nullptr;  // a drive whose medium may be removed afterwards; may be null
};

// True when both passes succeeded. The image recorder gets its output file and the switch that
// says it has one back as they were, so that a file the caller attached keeps its content.
bool BurnThroughImage(CCompilation& compilation, BurnSettings& settings, CProgress& progress,
                      const ImagePass& pass);

}  // namespace vorx
