#pragma once

#include <memory>
#include <span>
#include <vector>

#include "modules/transfer/chunk_ring.h"
#include "modules/transfer/chunk_sink.h"
#include "support/threads/worker_thread.h"

namespace vorx::transfer {

struct PassOptions {
  // Chunks read before the sinks start: a recorder then begins with a reserve, and a source that
  // fails at once spoils no disc.
  size_t prefill_slots = 0;
  // The free slots that wake a reader that found the buffer full.
  size_t refill_slots = 1;
  CProgress* ticker = nullptr;  // gets Update() a few times a second
};

// One run over all tracks. The calling thread reads them, so that the application's callbacks stay
// on it, and reports the progress of the slowest sink. A sink that fails does not stop the others.
class Pass {
 public:
  // At least two `slots` make the buffer between the reading thread and the sinks.
  Pass(TrackSource& source, uint64_t block_count, std::span<ChunkSink* const> sinks,
       std::span<Chunk> slots, CProgress& progress, PassOptions options);
  ~Pass();

  // True when every sink has completed.
  bool Run();

 private:
  struct Worker {
    ChunkSink* sink = nullptr;
    RecorderStage shown_stage = RecorderStage::Idle;
    bool completed = false;
    std::unique_ptr<WorkerThread> thread;
  };

  bool Produce();
  bool StartWorkers();
  void AwaitWorkers();
  void Consume(size_t index);
  // False when the burn is to stop.
  bool Report();
  void ReportStages();

  TrackSource& source_;
  const uint64_t block_count_;
  CProgress& progress_;
  const PassOptions options_;
  ChunkRing ring_;
  std::vector<Worker> workers_;
  bool started_ = false;
  bool aborted_ = false;
  std::optional<uint64_t> shown_step_;
  Milliseconds last_tick_;
};

}  // namespace vorx::transfer
