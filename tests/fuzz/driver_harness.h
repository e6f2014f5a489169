#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::test {

// Uses a driver on the image that `input` describes (see sparse_image.h) as the engine would: lists
// folders, reads files, copies extensions, and changes what can be changed. Any answer is right;
// the faults are crashes, hangs and leaks. Answers the number of entries that it met.
int ExerciseDriver(ByteView input, fsdriver::VolumeFinder find_volumes);

// Each FORMAT_fuzzer.cpp defines this.
extern const fsdriver::VolumeFinder kFuzzedFormat;

}  // namespace vorx::test
