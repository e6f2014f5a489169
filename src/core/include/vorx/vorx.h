/* The C interface of the Vorx disc-recording engine. Include this header and link VorxAPIEngine.
 *
 * - Call VorxInit first and VorxDone last, both from one thread.
 * - Wide text is UTF-16. 8-bit text is in the system's code page, which is UTF-8 on Linux.
 * - Where a function says "free it with VorxFreeMem", the caller owns the block. Everything that
 *   the caller passes in stays the caller's.
 * - A failing function leaves its reasons on the calling thread's error list: see VorxGetLastError.
 */
#ifndef VORX_VORX_H
#define VORX_VORX_H

#include "vorx/audio.h"
#include "vorx/burn.h"
#include "vorx/burn_at_once.h"
#include "vorx/devices.h"
#include "vorx/import.h"
#include "vorx/iso.h"
#include "vorx/library.h"
#include "vorx/media.h"
#include "vorx/robots.h"
#include "vorx/types.h"
#include "vorx/video_recording.h"

#endif
