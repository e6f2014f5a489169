/*
 * Ties the name ISO 9660 to the volume search in FindVolumes.
 */
#include "modules/iso9660/reader/iso_file_system.h"

const vorx::fsdriver::Plugin vorx::fsdriver::kPlugin = {u"ISO 9660", vorx::iso9660::FindVolumes};
