// Digital audio extraction: blocks of an audio CD copied from a drive into a file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "audiovideo/audio/audio_track_pfile.h"
#include "contracts/drive/drive_driver.h"
#include "foundation/files/pfile.h"

namespace vorx {

struct ExtractionRequest {
  int32_t first_block = 0;
  int32_t block_count = 0;
  AudioSubChannel reading = AudioSubChannel::None;  // None or Plain: CD audio alone
};

// Told the percentage done, from 0 to 100; answers true to abort. On the extracting thread.
using ExtractionProgress = std::function<bool(int32_t percent)>;

enum class ExtractionResult { Done, ReadFailed, WriteFailed, Aborted };

// Makes the file that takes the samples; null when it cannot be made.
using ExtractionTarget = std::function<std::unique_ptr<PFile>()>;

// Copies the blocks, in the order of the disc's samples, into the target, which is made once the
// track can be read and is closed on every path; its failure to close fails the extraction, as
// the file is then incomplete.
ExtractionResult ExtractAudio(CDRDriver& drive, const ExtractionRequest& request,
                              const ExtractionTarget& open_target,
                              const ExtractionProgress& progress);

}  // namespace vorx
