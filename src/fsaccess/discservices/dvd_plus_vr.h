// Services for DVD+R discs recorded by video recorders, whose start is remapped through RSAT
// tables. Each call runs on the caller's thread and keeps no state between calls.
#pragma once

#include <cstdint>

namespace vorx {

class CRecorderInfo;

// Reserves the remapped area at the start of the disc for the next recording.
bool PrepareVideoRecordingMedium(CRecorderInfo* device);

// Copies the remapped view of the start to the blocks themselves, then closes the tracks and the
// session, or the disc when `finalize` is set. A failed copy still closes, and answers false.
bool FixateVideoSession(CRecorderInfo* device, bool finalize);

// How many recording states the newest table counts; 0 when there is none.
uint32_t CountVideoRecordings(CRecorderInfo* device);

// Makes the newest state numbered `recording` or lower current again, by appending its table.
bool RestoreVideoRecording(CRecorderInfo* device, uint32_t recording);

}  // namespace vorx
