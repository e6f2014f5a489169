#include "modules/audioplug/read_ahead_source.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace vorx::audioplug {
namespace {

// What a worker asks of its source at a time, so that a stop reaches it soon.
constexpr int64_t kReadFrames = 4096;
// Pieces decoded ahead of the reader, for each worker.
constexpr size_t kPiecesAheadPerWorker = 2;

}  // namespace

ReadAheadSource::ReadAheadSource(std::unique_ptr<PcmSource> first, Opener opener,
                                 int64_t piece_frames, int workers)
    : opener_(std::move(opener)),
      piece_frames_(std::max<int64_t>(piece_frames, 1)),
      format_(first->GetFileFormat()),
      frames_(first->GetFrameCount()),
      marks_(first->GetMarks()),
      tags_(first->GetTags()) {
  workers_.resize(static_cast<size_t>(std::max(workers, 1)));
  slots_.resize(workers_.size() * kPiecesAheadPerWorker);
  workers_.front().source = std::move(first);
  workers_.front().position = 0;
}

ReadAheadSource::~ReadAheadSource() { StopWorkers(); }

// False when the system gives no thread for a worker: then none runs.
bool ReadAheadSource::StartWorkers() {
  running_ = true;
  for (Worker& worker : workers_) {
    try {
      worker.thread = std::thread([this, &worker] { Work(worker); });
    } catch (const std::system_error&) {
      return false;
    }
  }
  return true;
}

void ReadAheadSource::StopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    if (!running_) return;
    stopping_ = true;
    changed_.notify_all();
  }
  for (Worker& worker : workers_) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  const std::lock_guard lock(mutex_);
  stopping_ = false;
  running_ = false;
}

// Worker w decodes pieces w, w + n, w + 2n and so on, for n workers: the first piece after a seek
// falls to the source that the seek positioned.
void ReadAheadSource::Work(Worker& worker) {
  const auto index = static_cast<int64_t>(&worker - workers_.data());
  const auto count = static_cast<int64_t>(workers_.size());
  const auto ahead = static_cast<int64_t>(slots_.size());
  for (int64_t piece = index;; piece += count) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || piece < reading_ + ahead; });
      if (stopping_) return;
    }
    Slot& slot = SlotOf(piece);
    try {
      Decode(worker, piece, slot);
    } catch (const std::bad_alloc&) {
      worker.position = -1;
      slot.failed = true;
    }
    const std::lock_guard lock(mutex_);
    slot.piece = piece;
    slot.ready = true;
    changed_.notify_all();
  }
}

void ReadAheadSource::Decode(Worker& worker, int64_t piece, Slot& slot) {
  slot.failed = false;
  slot.frames = 0;
  const int64_t first = start_ + piece * piece_frames_;
  const int64_t count = std::clamp<int64_t>(frames_ - first, 0, piece_frames_);
  slot.last = count < piece_frames_;
  if (count == 0) return;
  if (!worker.source) worker.source = opener_();
  if (!worker.source) {
    slot.failed = true;
    return;
  }
  if (worker.position != first) {
    worker.position = -1;
    if (!worker.source->Seek(first)) {
      slot.failed = true;
      return;
    }
    worker.position = first;
  }
  const auto channels = static_cast<size_t>(format_.channels);
  slot.samples.resize(static_cast<size_t>(count) * channels);
  while (slot.frames < count) {
    if (stopping_) {
      worker.position = -1;
      return;
    }
    const int64_t read =
        worker.source->Read(&slot.samples[static_cast<size_t>(slot.frames) * channels],
                            std::min(kReadFrames, count - slot.frames));
    if (read <= 0) {
      worker.position = -1;
      slot.failed = read < 0;
      slot.last = slot.last || read == 0;
      return;
    }
    slot.frames += read;
    worker.position += read;
  }
}

int64_t ReadAheadSource::Read(int16_t* frames, int64_t count) {
  if (count <= 0) return 0;
  if (direct_) return ReadDirectly(frames, count);
  std::unique_lock lock(mutex_);
  if (!running_ && !StartWorkers()) {
    lock.unlock();
    StopWorkers();
    direct_ = true;
    return ReadDirectly(frames, count);
  }
  for (;;) {
    if (ended_) return 0;
    Slot& slot = SlotOf(reading_);
    changed_.wait(lock, [&] { return slot.ready && slot.piece == reading_; });
    if (offset_ < slot.frames) {
      // The slot stays the reader's until it moves on, so the copy needs no lock.
      const int64_t taken = std::min(count, slot.frames - offset_);
      const auto channels = static_cast<size_t>(format_.channels);
      const int16_t* from = &slot.samples[static_cast<size_t>(offset_) * channels];
      offset_ += taken;
      lock.unlock();
      std::memcpy(frames, from, static_cast<size_t>(taken) * channels * sizeof(int16_t));
      return taken;
    }
    const bool failed = slot.failed;
    ended_ = slot.last;
    slot.ready = false;
    ++reading_;
    offset_ = 0;
    changed_.notify_all();
    if (failed) return -1;
  }
}

// Without threads the first worker's source is read on the reader's own, from where the pieces
// would have begun.
int64_t ReadAheadSource::ReadDirectly(int16_t* frames, int64_t count) {
  Worker& first = workers_.front();
  const int64_t at = start_ + read_directly_;
  if (first.position != at) {
    first.position = -1;
    if (!first.source->Seek(at)) return -1;
    first.position = at;
  }
  const int64_t read = first.source->Read(frames, std::min(count, frames_ - at));
  if (read < 0) {
    first.position = -1;
    return -1;
  }
  first.position += read;
  read_directly_ += read;
  return read;
}

// Positions the first worker's source at once, so that the answer is that of the source.
bool ReadAheadSource::Seek(int64_t frame) {
  if (frame < 0 || frame > frames_) return false;
  StopWorkers();
  for (Slot& slot : slots_) slot = Slot{.samples = std::move(slot.samples)};
  direct_ = false;
  read_directly_ = 0;
  start_ = frame;
  reading_ = 0;
  offset_ = 0;
  ended_ = false;
  Worker& first = workers_.front();
  first.position = -1;
  if (!first.source->Seek(frame)) return false;
  first.position = frame;
  return true;
}

}  // namespace vorx::audioplug
