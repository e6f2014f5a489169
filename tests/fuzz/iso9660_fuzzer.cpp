/*
 * Binds the shared driver harness to the ISO 9660 volume finder.
 */
#include "modules/iso9660/reader/iso_file_system.h"
#include "tests/fuzz/driver_harness.h"

const vorx::fsdriver::VolumeFinder vorx::test::kFuzzedFormat = vorx::iso9660::FindVolumes;
