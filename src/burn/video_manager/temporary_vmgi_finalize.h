// Finalizing a DVD that a video recorder wrote bit by bit: a temporary video manager is written at
// the start of the disc, in front of the title sets that lie there already, and the disc (or the
// session) is closed. Runs on the caller's thread and holds the drive while it runs; the close runs
// on a thread of its own while the caller's thread reports progress.
#pragma once

#include <cstdint>
#include <string>

#include "vorx/burn.h"

namespace vorx {

class CRecorderInfo;

// VORX_TEMPVMGI_ flags.
inline constexpr uint32_t kWriteTemporaryVmgi = 0x1;
inline constexpr uint32_t kCloseSessionOnly = 0x2;

// The caller's VIDEO_TS.IFO and VIDEO_TS.VOB; without an IFO the disc's own is read.
struct VideoManagerFiles {
  const void* ifo = nullptr;
  uint64_t ifo_size = 0;
  const void* vob = nullptr;  // none when null or of size 0
  uint64_t vob_size = 0;
};

enum class FinalizeResult : int32_t { Ok = 0, Failed = 3, ShortWrite = 9 };

FinalizeResult FinalizeTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* progress,
                                           uint32_t flags, const std::string& name,
                                           const std::u16string& wide_name,
                                           const VideoManagerFiles& files);

}  // namespace vorx
