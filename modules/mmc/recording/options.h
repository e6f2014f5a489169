#pragma once

#include <cstdint>

namespace vorx::mmc {

// The settable properties that bear on recording.
struct RecordingOptions {
  int32_t speed = 0;  // outside a session's plan; 0 for the fastest
  bool underrun_protection = false;
  bool pad_to_30mm = false;
  bool streaming = false;
  bool without_spares = false;  // how an unformatted BD-RE is formatted
  int32_t layer_break = 0;      // the last block of layer 0; 0 leaves it to the drive
  int32_t virtual_start = 0;    // where a session on an overwritable disc begins
};

}  // namespace vorx::mmc
