// Verifies written discs file by file, through their own file system.
#pragma once

#include <cstdint>

#include "contracts/compilation/compilation.h"

namespace vorx {

class CUDFCompilationImpl;

// `checked` and `skipped` count files; the others count each file once for every disc.
struct VerifyCounts {
  uint32_t checked = 0;
  uint32_t equal = 0;
  uint32_t different = 0;
  uint32_t skipped = 0;  // files of earlier sessions, and those whose content cannot be had again
  uint32_t unreadable = 0;
};

// Compares the files of the first tree with the last data track in each recorder but the image
// recorder. Every finding becomes a CVerifyError, and the comparison goes on. True when there was
// none and the user did not abort.
bool VerifyDiscs(CUDFCompilationImpl& compilation, RecorderDrivers recorders, CProgress& progress,
                 VerifyCounts& counts);

}  // namespace vorx
