// The ends of sessions on sequential media.
#pragma once

#include "modules/mmc/medium/medium.h"
#include "modules/mmc/recording/options.h"

namespace vorx::mmc {

// Closes the last session with all its tracks. `function` is not CloseFunction::Track.
void CloseSession(Device& device, CloseFunction function, const RecordingOptions& options);

// A burn that failed closes its track and leaves its session open, so that systems keep showing the
// one before it. They would take the broken track for the file system if the next burn went into
// the same session, so that burn closes it first. A session with reserved tracks is open on
// purpose.
bool HasAbandonedSession(Device& device, const Medium& medium);

// A session that is written at once reserves its track, and the drive closes it, and the disc with
// it, once the cache is recorded. A track so reserved that is begun but neither full nor closed
// belongs to a burn that did not end; closing it would show files that are partly missing.
bool IsLeftUnfinished(Device& device, const Medium& medium);

// A track that is neither reserved nor closed but begun was being written when its burn died, as a
// burn that fails closes it. The session holds no whole file system, and closing it would show one.
bool IsLeftOpen(Device& device, const Medium& medium);

// Where the next burn's first track will begin, behind an abandoned session. Fails with DiscFull
// when the disc takes no more.
int32_t FindNextTrackStart(Device& device, const Medium& medium);

}  // namespace vorx::mmc
