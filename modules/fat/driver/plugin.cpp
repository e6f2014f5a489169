/*
 * Defines the plugin entry that offers FindVolumes under the name FAT.
 */
#include "modules/fat/reader/fat_file_system.h"

const vorx::fsdriver::Plugin vorx::fsdriver::kPlugin = {u"FAT", vorx::fat::FindVolumes};
