// libsndfile's virtual I/O over a SourceFile, so that paths go through the platform layer.
#pragma once

#include <sndfile.h>

#include "modules/audioplug/source_file.h"

namespace vorx::audioplug {

// The table that sf_open_virtual takes, with a SourceFile as its user data.
SF_VIRTUAL_IO* SourceFileIo();

}  // namespace vorx::audioplug
