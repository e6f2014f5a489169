// The seeds' tags claim a CRC over no bytes, so that a changed field is parsed and not just
// refused.
#include "modules/udf/reader/udf_file_system.h"
#include "tests/fuzz/driver_harness.h"

const vorx::fsdriver::VolumeFinder vorx::test::kFuzzedFormat = vorx::udf::FindVolumes;
