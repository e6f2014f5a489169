// Starts are counted, and the last stop takes everything down. For one thread at a time.
#pragma once

#include <cstdint>

#include "vorx/library.h"

namespace vorx {

// Answers a VORX_INIT_ value. A start that fails or throws has already been stopped again.
int32_t StartLibrary(const VORX_SETTINGS* settings);

// True while other starts remain, or when blocks were left with the caller. The last stop is not
// counted, and stops nothing, while a burn runs.
bool StopLibrary();

}  // namespace vorx
