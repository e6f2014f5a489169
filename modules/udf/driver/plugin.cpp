#include "modules/udf/reader/udf_file_system.h"

// Both modules give the same name, so that a volume is shown once when all drivers are asked.
const vorx::fsdriver::Plugin vorx::fsdriver::kPlugin = {u"UDF", vorx::udf::FindVolumes};
