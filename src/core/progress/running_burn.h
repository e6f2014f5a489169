// The progress object of the burn that is running. A process runs one burn at a time.
#pragma once

#include "contracts/progress.h"

namespace vorx {

// Null between burns.
CProgress* GetRunningBurnProgress();

// Makes `progress` that object for the scope.
class ScopedRunningBurn {
 public:
  explicit ScopedRunningBurn(CProgress& progress);
  ~ScopedRunningBurn();
  ScopedRunningBurn(const ScopedRunningBurn&) = delete;
  ScopedRunningBurn& operator=(const ScopedRunningBurn&) = delete;
};

// What the transfer engine is given: it passes the periodic tick on to the running burn.
class CGPProgress : public CDummyProgress {
 public:
  static CGPProgress& Instance();

  void Update() override;
};

}  // namespace vorx
