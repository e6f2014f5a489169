/*
 * Points the shared driver harness at the FAT volume finder.
 */
#include "modules/fat/reader/fat_file_system.h"
#include "tests/fuzz/driver_harness.h"

const vorx::fsdriver::VolumeFinder vorx::test::kFuzzedFormat = vorx::fat::FindVolumes;
