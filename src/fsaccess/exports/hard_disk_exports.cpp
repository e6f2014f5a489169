// Whole hard disks would come from a provider module, which this library does not have: callers
// hand their own disk accesses to a backup (VORX_WRITE_BACKUP).
#include "core/export_guard.h"
#include "vorx/block_devices.h"

using namespace vorx;

int32_t VorxGetNumHarddisks() { return 0; }

IVorxFileSystemBlockAccess* VorxCreateHarddiskAccess(int32_t, int32_t) { return nullptr; }
