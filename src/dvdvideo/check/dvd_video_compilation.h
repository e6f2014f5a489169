// The check that a data compilation marked as DVD-Video runs before its generator is prepared.
#pragma once

#include "compilation/data/udf_compilation.h"

namespace vorx {

class CProgress;

// Requires a complete and consistent VIDEO_TS folder in the root, and corrects the address fields
// of its IFO and BUP files for the place their files will take: patched copies then take the
// place of those files in the compilation. Every problem becomes an entry of the thread's error
// list.
class CDVDVideoCompilation {
 public:
  explicit CDVDVideoCompilation(CUDFCompilationImpl& compilation) : compilation_(compilation) {}

  // True when the files are usable and in place. Reports phases to `progress`, which may be null.
  bool Check(CProgress* progress);

 private:
  CUDFCompilationImpl& compilation_;
};

}  // namespace vorx
