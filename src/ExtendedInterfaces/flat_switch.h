// The flat functions' on-and-off settings of a data compilation object.
#pragma once

#include <cstdint>

#include "ExtendedInterfaces/data_compilation.h"

namespace vorx {

// Sets the switch that `field` names to whether `on` is non-zero: 1, or 0 for a null object.
template <typename Field>
int32_t SetSwitch(CVorxDataCompilation* data, int32_t on, Field field) {
  if (!data) return 0;
  field(*data) = on != 0;
  return 1;
}

}  // namespace vorx
