#include "foundation/reference_counter.h"

namespace vorx {

int32_t CReferenceCounter::Release() {
  int32_t before = count_;
  while (before > 0 && !count_.compare_exchange_weak(before, before - 1)) {
  }
  if (before > 1) return before - 1;
  if (delete_when_zero_) delete this;
  return 0;
}

}  // namespace vorx
