/*
 * Runs the sinks over all tracks: the calling thread fills the ring in Produce(), and a worker
 * thread for each sink empties it in Consume(). The workers start after the prefill, or after the
 * last chunk when the source is shorter. Report() runs between the steps to show progress and
 * notice an abort, which makes it answer false and the ring close as abandoned.
 */
#include "modules/transfer/pass.h"

#include <algorithm>
#include <utility>

#include "platform/format.h"

namespace vorx::transfer {
namespace {

constexpr Milliseconds kTickInterval{100};
constexpr uint64_t kProgressSteps = 1000;

std::vector<size_t> KeptChunks(std::span<ChunkSink* const> sinks) {
  std::vector<size_t> kept;
  for (const ChunkSink* sink : sinks) kept.push_back(sink->kept_chunks());
  return kept;
}

}  // namespace

Pass::Pass(TrackSource& source, uint64_t block_count, std::span<ChunkSink* const> sinks,
           std::span<Chunk> slots, CProgress& progress, PassOptions options)
    : source_(source),
      block_count_(block_count),
      progress_(progress),
      options_(options),
      ring_(slots, KeptChunks(sinks), options.refill_slots),
      workers_(sinks.size()),
      last_tick_(RealClock().Now()) {
  for (size_t i = 0; i < sinks.size(); ++i) {
    workers_[i].sink = sinks[i];
    workers_[i].thread = std::make_unique<WorkerThread>(FormatStringW(u"Transfer %d", i + 1),
                                                        [this, i] { Consume(i); });
  }
}

// After an exception the workers still wait for chunks.
Pass::~Pass() {
  ring_.Close(/*complete=*/false);
  for (Worker& worker : workers_) worker.thread->WaitForThreadEnd();
}

bool Pass::Run() {
  ring_.Close(/*complete=*/Report() && Produce() && StartWorkers());
  AwaitWorkers();
  // Once more, since kept chunks count as done only when their worker has finished.
  Report();
  return std::ranges::all_of(workers_, &Worker::completed);
}

bool Pass::Produce() {
  size_t published = 0;
  while (!source_.AtEnd()) {
    if (published >= options_.prefill_slots && !StartWorkers()) return false;
    // The wait is cut into ticks so that Report() keeps running while the ring is full.
    if (Chunk* chunk = ring_.WaitForFreeSlot(kTickInterval)) {
      // Reading on is pointless once every sink has left.
      if (!ring_.HasConsumers() || !source_.Read(*chunk)) return false;
      ring_.Publish();
      ++published;
    }
    if (!Report()) return false;
  }
  return true;
}

bool Pass::StartWorkers() {
  if (std::exchange(started_, true)) return true;
  return std::ranges::all_of(workers_, [](Worker& worker) { return worker.thread->StartThread(); });
}

void Pass::AwaitWorkers() {
  for (Worker& worker : workers_) {
    while (!worker.thread->WaitForThreadEnd(kTickInterval)) {
      // Abandoning also overrides an earlier Complete, so the sinks skip the chunks still waiting.
      if (!Report()) ring_.Close(/*complete=*/false);
    }
  }
}

void Pass::Consume(size_t index) {
  // Also when the sink throws. The chunks that it kept stay its own until it has given up.
  struct Leaver {
    ChunkRing& ring;
    Worker& worker;
    size_t index;
    ~Leaver() {
      // The order matters: after Leave() the producer no longer waits for this sink to take
      // chunks, and GiveBack() comes last because GiveUp() may still use the kept ones.
      ring.Leave(index);
      if (!worker.completed) worker.sink->GiveUp();
      ring.GiveBack(index, worker.completed);
    }
  } leaver{ring_, workers_[index], index};

  ChunkSink& sink = *workers_[index].sink;
  while (const Chunk* chunk = ring_.Next(index)) {
    if (!sink.Take(*chunk)) return;
  }
  // Next() answers null for both endings, and only a complete one may be completed.
  workers_[index].completed = !ring_.IsAbandoned() && sink.Complete();
}

bool Pass::Report() {
  const Milliseconds now = RealClock().Now();
  const bool ticks = now - last_tick_ >= kTickInterval;
  if (ticks) {
    last_tick_ = now;
    if (options_.ticker) options_.ticker->Update();
  }
  ReportStages();

  const uint64_t done = ring_.GetBlocksDone();
  // With 350000 blocks a step is 350 blocks: 1749 done give step 4, 1750 give step 5. The first
  // call finds shown_step_ empty and so reports even step 0.
  const uint64_t step = done * kProgressSteps / block_count_;
  if (!aborted_ && (ticks || step != shown_step_)) {
    shown_step_ = step;
    progress_.ReportWritten(done);
    if (progress_.SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(block_count_))) {
      progress_.SetAbortFlag(true);
      aborted_ = true;
    }
  }
  // An abort is final: from then on only the ticker and the stages are updated.
  aborted_ = aborted_ || progress_.IsAborted();
  return !aborted_;
}

void Pass::ReportStages() {
  for (size_t i = 0; i < workers_.size(); ++i) {
    const RecorderStage stage = workers_[i].sink->stage();
    if (stage != std::exchange(workers_[i].shown_stage, stage)) {
      progress_.SetStage(static_cast<int32_t>(i), stage);
    }
  }
}

}  // namespace vorx::transfer
