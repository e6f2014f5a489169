// Verifies written discs file by file, through their own file system.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/compilation/compilation.h"

namespace vorx {

class CDRDriver;
class CUDFCompilationImpl;

// How a finding names the drive: "NAME" (H:host, T:target).
std::u16string DriveLabel(CDRDriver& drive);

// The index of the disc's last data track, read anew; -1 when there is none.
int32_t FindLastDataTrack(CDRDriver& drive);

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
