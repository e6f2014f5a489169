#include "audiovideo/audio/audio_extraction.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audiovideo/audio/audio_item.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

// What a single read of the track file asks of the drive, below its 64 KiB.
constexpr int32_t kChunkBlocks = 27;
constexpr int64_t kWhole = 100;

uint32_t ChunkBytes(int32_t remaining) {
  return static_cast<uint32_t>(std::min(remaining, kChunkBlocks) * kCdFrameBytes);
}

int32_t PercentDone(const ExtractionRequest& request, int32_t remaining) {
  return static_cast<int32_t>((int64_t{request.block_count} - remaining) * kWhole /
                              request.block_count);
}

// Reads the track into the target; the target is closed by the caller.
ExtractionResult Copy(CAudioTrackPFile& source, const ExtractionRequest& request, PFile& target,
                      const ExtractionProgress& progress) {
  std::vector<uint8_t> chunk(size_t{kChunkBlocks} * kCdFrameBytes);
  int32_t remaining = request.block_count;
  while (remaining > 0) {
    uint32_t read = 0;
    if (source.Read(chunk.data(), ChunkBytes(remaining), &read) != kFileOk || read == 0) {
      return ExtractionResult::ReadFailed;
    }
    uint32_t written = 0;
    if (target.Write(chunk.data(), read, &written) != kFileOk || written != read) {
      return ExtractionResult::WriteFailed;
    }
    remaining -= static_cast<int32_t>(read / kCdFrameBytes);
    if (progress && progress(PercentDone(request, remaining))) return ExtractionResult::Aborted;
  }
  return ExtractionResult::Done;
}

// The chunks read, in their order, on their way to a thread that writes them, so that the drive
// reads the next chunks while the file takes the last. At most kChunksAhead wait.
class ChunkWriter {
 public:
  explicit ChunkWriter(PFile& target)
      : target_(target), thread_(u"AudioWriter", [this] { WriteChunks(); }) {
    for (auto& slot : slots_) slot.bytes.resize(size_t{kChunkBlocks} * kCdFrameBytes);
  }
  ~ChunkWriter() { Finish(); }

  bool Start() { return thread_.StartThread(); }
  // The next free chunk's room, once the writer has one free; null after a failed write.
  uint8_t* NextRoom() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || queued_ < kChunksAhead; });
    return failed_ ? nullptr : slots_[(first_ + queued_) % kChunksAhead].bytes.data();
  }
  // Hands the room of NextRoom() over with `size` bytes in it.
  void Put(uint32_t size) {
    const std::lock_guard lock(mutex_);
    slots_[(first_ + queued_) % kChunksAhead].size = size;
    ++queued_;
    changed_.notify_all();
  }
  // Writes what waits and ends the thread; answers whether every write succeeded.
  bool Finish() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    }
    thread_.WaitForThreadEnd();
    return !failed_ && !thread_.HasFailed();
  }

 private:
  struct Slot {
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
  };

  void WriteChunks() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return ended_ || queued_ > 0; });
      if (queued_ == 0) return;
      const Slot& slot = slots_[first_];
      lock.unlock();
      uint32_t written = 0;
      const bool ok =
          target_.Write(slot.bytes.data(), slot.size, &written) == kFileOk && written == slot.size;
      lock.lock();
      if (!ok) {
        failed_ = true;
        changed_.notify_all();
        return;
      }
      first_ = (first_ + 1) % kChunksAhead;
      --queued_;
      changed_.notify_all();
    }
  }

  static constexpr size_t kChunksAhead = 8;

  PFile& target_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Slot, kChunksAhead> slots_;
  size_t first_ = 0;   // the oldest chunk that waits
  size_t queued_ = 0;  // chunks that wait
  bool ended_ = false;
  bool failed_ = false;
  WorkerThread thread_;
};

// As Copy(), with the writing on a thread of its own. Progress is told as each chunk is handed
// over; what was read before an abort or a failed read is written before the answer.
ExtractionResult CopyWritingApart(CAudioTrackPFile& source, const ExtractionRequest& request,
                                  PFile& target, const ExtractionProgress& progress) {
  ChunkWriter writer(target);
  if (!writer.Start()) return ExtractionResult::WriteFailed;
  ExtractionResult result = ExtractionResult::Done;
  for (int32_t remaining = request.block_count; remaining > 0;) {
    uint8_t* const room = writer.NextRoom();
    if (room == nullptr) break;
    uint32_t read = 0;
    if (source.Read(room, ChunkBytes(remaining), &read) != kFileOk || read == 0) {
      result = ExtractionResult::ReadFailed;
      break;
    }
    writer.Put(read);
    remaining -= static_cast<int32_t>(read / kCdFrameBytes);
    if (progress && progress(PercentDone(request, remaining))) {
      result = ExtractionResult::Aborted;
      break;
    }
  }
  // A chunk that failed to be written came before whatever stopped the reading.
  return writer.Finish() ? result : ExtractionResult::WriteFailed;
}

}  // namespace

ExtractionResult ExtractAudio(CDRDriver& drive, const ExtractionRequest& request,
                              const ExtractionTarget& open_target,
                              const ExtractionProgress& progress) {
  if (request.block_count <= 0 || request.first_block > INT32_MAX - request.block_count) {
    return ExtractionResult::ReadFailed;
  }
  CAudioTrackPFile source(&drive, request.first_block,
                          request.first_block + request.block_count - 1, request.reading,
                          /*quiet=*/false);
  if (source.GetError() != kFileOk || !source.OpenReading()) return ExtractionResult::ReadFailed;
  const std::unique_ptr<PFile> target = open_target();
  if (target == nullptr || target->GetError() != kFileOk) return ExtractionResult::WriteFailed;
  ExtractionResult result = request.write_apart
                                ? CopyWritingApart(source, request, *target, progress)
                                : Copy(source, request, *target, progress);
  // Always closed; a file that cannot be completed is no extraction.
  const bool closed = target->Close() == kFileOk;
  if (result == ExtractionResult::Done && !closed) result = ExtractionResult::WriteFailed;
  return result;
}

}  // namespace vorx
