/*
 * Passes error-list entries to AddLogLine(), with flushed_ as bookmark between calls.
 */
#include "contracts/progress.h"

namespace vorx {

void CProgress::FlushNewErrors() {
  for (const CErrorClone& entry : ERRMyList().GetNewEntries(flushed_)) AddLogLine(entry);
}

}  // namespace vorx
