#pragma once

#include <cstdint>
#include <string>

#include "formats/fat/boot_sector.h"
#include "foundation/time/portable_time.h"
#include "modules/mastering/source_tree.h"

namespace vorx::fat {

struct ImageOptions {
  std::u16string label;
  CPortableTime created;
  uint32_t sector_size = kSmallestSector;
  // The size of a standard diskette, or 0 for a volume just large enough.
  uint32_t diskette_size = 0;
  // Every file begins at a disc block, so that another file system can point at it.
  bool align_files = false;
};

// For a volume that is a disc's whole content, and for the boot image of a bootable compilation.
ImageOptions WholeDiscOptions(CISO9660Compilation& compilation);
ImageOptions BootImageOptions(CISO9660Compilation& compilation);

// Plans a volume that holds the items at and below `root`, each file in one piece, and sets the
// files' start blocks, which count from the start of the image. Throws mastering::MasteringError.
mastering::ImagePlan PlanImage(mastering::SourceNode& root, const ImageOptions& options);

}  // namespace vorx::fat
