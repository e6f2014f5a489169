/*
 * Copies a block range from a drive to a file in chunks. ExtractAudio() checks the range and opens
 * the source before it asks for the target, so an unreadable track creates no file. Copy() then
 * alternates reads, writes and progress calls, and the result of closing the target can still turn
 * a finished copy into a failure.
 */
#include "audiovideo/audio/audio_extraction.h"

#include <algorithm>
#include <vector>

#include "audiovideo/audio/audio_item.h"

namespace vorx {
namespace {

// What a single read of the track file asks of the drive, below its 64 KiB.
constexpr int32_t kChunkBlocks = 27;
constexpr int64_t kWhole = 100;

// Reads the track into the target; the target is closed by the caller.
ExtractionResult Copy(CAudioTrackPFile& source, const ExtractionRequest& request, PFile& target,
                      const ExtractionProgress& progress) {
  std::vector<uint8_t> chunk(size_t{kChunkBlocks} * kCdFrameBytes);
  int32_t remaining = request.block_count;
  while (remaining > 0) {
    const auto wanted = static_cast<uint32_t>(std::min(remaining, kChunkBlocks) * kCdFrameBytes);
    uint32_t read = 0;
    // Blocks are still due here, so an empty read counts as a failure; accepting it would loop
    // without end.
    if (source.Read(chunk.data(), wanted, &read) != kFileOk || read == 0) {
      return ExtractionResult::ReadFailed;
    }
    uint32_t written = 0;
    if (target.Write(chunk.data(), read, &written) != kFileOk || written != read) {
      return ExtractionResult::WriteFailed;
    }
    remaining -= static_cast<int32_t>(read / kCdFrameBytes);
    // For 270 blocks, the first full chunk of 27 reports 10. The product is 64-bit because a large
    // block count times 100 can exceed 32 bits.
    const auto done = (int64_t{request.block_count} - remaining) * kWhole / request.block_count;
    // Asked after the last chunk too, so a true answer at 100 still gives Aborted.
    if (progress && progress(static_cast<int32_t>(done))) return ExtractionResult::Aborted;
  }
  return ExtractionResult::Done;
}

}  // namespace

ExtractionResult ExtractAudio(CDRDriver& drive, const ExtractionRequest& request,
                              const ExtractionTarget& open_target,
                              const ExtractionProgress& progress) {
  // The count is tested first, which keeps the subtraction in range; the second test keeps the sum
  // below from overflowing.
  if (request.block_count <= 0 || request.first_block > INT32_MAX - request.block_count) {
    return ExtractionResult::ReadFailed;
  }
  // The last block is inclusive: first block 150 with a count of 75 gives 150 to 224.
  CAudioTrackPFile source(&drive, request.first_block,
                          request.first_block + request.block_count - 1, request.reading,
                          /*quiet=*/false);
  if (source.GetError() != kFileOk || !source.OpenReading()) return ExtractionResult::ReadFailed;
  const std::unique_ptr<PFile> target = open_target();
  if (target == nullptr || target->GetError() != kFileOk) return ExtractionResult::WriteFailed;
  ExtractionResult result = Copy(source, request, *target, progress);
  // Always closed; a file that cannot be completed is no extraction.
  const bool closed = target->Close() == kFileOk;
  // An earlier read failure, write failure or abort keeps its own result.
  if (result == ExtractionResult::Done && !closed) result = ExtractionResult::WriteFailed;
  return result;
}

}  // namespace vorx
