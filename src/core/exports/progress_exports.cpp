/*
 * Allocates a progress record as a tracked block, which VorxFreeMem takes back.
 */
#include "core/tracked_memory.h"
#include "vorx/burn.h"

VORX_PROGRESS* VorxCreateProgress() {
  return static_cast<VORX_PROGRESS*>(
      vorx::VorxMemAlloc(sizeof(VORX_PROGRESS), u"VorxCreateProgress"));
}
