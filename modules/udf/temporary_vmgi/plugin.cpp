#include "modules/udf/temporary_vmgi/temporary_vmgi_volume.h"

// The name of the UDF drivers, so that a volume is shown once when all drivers are asked: they are
// asked after this one, and replace its volume with their own.
const vorx::fsdriver::Plugin vorx::fsdriver::kPlugin = {u"UDF",
                                                        vorx::udf::FindTemporaryVmgiVolumes};
