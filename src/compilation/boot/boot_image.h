// Making the boot image file of a data compilation from its boot settings.
#pragma once

#include <optional>
#include <string_view>

#include "compilation/data/udf_compilation.h"

namespace vorx {

// The index (0 for A:) of the drive that `path` names as a whole: "A:" or "A:\". A path of a file
// on the drive, "A:\boot.img", names no drive.
std::optional<int> ParseWholeDrive(std::u16string_view path);
// The same, for a removable drive only.
std::optional<int> FindBootDrive(std::u16string_view path);

// Gives the compilation its boot image as it is; `progress` (may be null) goes to the generator of
// a FAT image. On failure the compilation has none, and there is an error entry.
bool LoadBootImage(CUDFCompilationImpl& compilation, CProgress* progress);

// The same, but a boot loader that is recognised is adapted to the disc. The items must have their
// names.
bool PrepareBootImage(CUDFCompilationImpl& compilation, CProgress* progress);

}  // namespace vorx
