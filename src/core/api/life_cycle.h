// Starts are counted, and the last stop takes everything down. For one thread at a time.
#pragma once

#include <cstdint>

#include "vorx/library.h"

namespace vorx {

// Answers a VORX_INIT_ value. A start that fails or throws has already been stopped again.
int32_t StartLibrary(const VORX_SETTINGS* settings);

// True while other starts remain, or when blocks were left with the caller. The last start is
// kept, and true answered, while a LibraryInUse lives: what it guards would run on freed state.
bool StopLibrary();

// Held by a call that must end before the library stops, such as a burn, whose callbacks may
// stop it. Any thread.
class LibraryInUse {
 public:
  static bool Any();  // whether one lives now

  LibraryInUse();
  ~LibraryInUse();
  LibraryInUse(const LibraryInUse&) = delete;
  LibraryInUse& operator=(const LibraryInUse&) = delete;
};

}  // namespace vorx
