/* A track of an application that is written in plain C and builds the tables of operations itself.
 * It holds /Folder/Fed.txt, whose bytes a callback supplies, and /Disk.txt, which is a file. */
#ifndef TESTS_ENDTOEND_TRACKS_OWN_TRACK_H
#define TESTS_ENDTOEND_TRACKS_OWN_TRACK_H

#include "vorx/vorx.h"

#define OWN_FED_TEXT "These bytes exist nowhere on disk."

enum OwnLayout { OWN_LAYOUT_5039, OWN_LAYOUT_55915, OWN_LAYOUT_CURRENT };

/* Rock Ridge is off and Joliet on. Free it with VorxFreeIsoTrack. */
VORX_API CVorxIsoTrack* MakeOwnTrack(enum OwnLayout layout, const VORX_WCHAR* disk_file,
                                     uint64_t disk_file_size);

/* The objects that are not destroyed yet. */
VORX_API int CountOwnObjects(void);

#endif
