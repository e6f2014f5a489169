#include "modules/udf/temporary_vmgi/temporary_vmgi_volume.h"

const vorx::fsdriver::Plugin vorx::fsdriver::kPlugin = {u"Temporary VMGI",
                                                        vorx::udf::FindTemporaryVmgiVolumes};
