// A video recorder's disc as the services that finalize it see it: the UDF volume of the track, in
// which the video manager's own files (VIDEO_TS.IFO, VIDEO_TS.VOB and VIDEO_TS.BUP) have no
// location, since a new video manager replaces them. The other files of VIDEO_TS keep theirs.
//
// When the video manager's files end where the temporary area of the disc ends, the disc carries a
// temporary video manager, and the volume has the extension IVorxFSVolumeExtTemporaryVmgi.
#pragma once

#include "modules/fsdriver/file_system.h"

namespace vorx::udf {

fsdriver::FileSystemList FindTemporaryVmgiVolumes(const fsdriver::Medium& medium);

}  // namespace vorx::udf
