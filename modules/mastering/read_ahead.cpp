#include "modules/mastering/read_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/file.h"

namespace vorx::mastering {
namespace {

constexpr size_t kReaderCount = 4;
// Larger files are read by the stream, straight into the caller's buffer.
constexpr uint64_t kLargestFile = 256 * 1024;
constexpr uint64_t kWindowBytes = 4 << 20;
constexpr size_t kWindowFiles = 256;
// A reader takes this many files at most at a time, so that it seldom needs the lock; fewer when
// there are few to share.
constexpr size_t kLargestClaim = 8;
// The stream, once it has caught up with the readers, sleeps until they are this many files ahead:
// about a claim for each.
constexpr size_t kAwaitedFiles = kReaderCount * kLargestClaim;
// A slot keeps a buffer of up to this size for its next file; a larger one is given back.
constexpr size_t kKeptBufferSize = 16 * 1024;
constexpr size_t kBufferUnit = 4096;

}  // namespace

ReadAhead::ReadAhead(const ImagePlan& plan)
    : plan_(plan), slots_(std::make_unique<Slot[]>(kWindowFiles)) {}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_readers_.notify_all();
  for (std::thread& reader : readers_) reader.join();
}

ReadAhead::Slot& ReadAhead::SlotOf(size_t job) const { return slots_[job % kWindowFiles]; }

std::optional<std::span<const uint8_t>> ReadAhead::Take(size_t index) {
  if (taken_jobs_ > 0) {
    // The bytes handed out last are done with.
    Slot& last = SlotOf(taken_jobs_ - 1);
    if (last.capacity > kKeptBufferSize) last.bytes.reset(), last.capacity = 0;
  }
  Schedule();
  if (taken_jobs_ == scheduled_jobs_ || SlotOf(taken_jobs_).run != index) return std::nullopt;
  const size_t job = taken_jobs_++;
  Slot& slot = SlotOf(job);
  State state = slot.state.load();
  if (state == State::Waiting) state = AwaitJob(job);
  window_bytes_ -= slot.size;
  if (state != State::Read) return std::nullopt;
  return std::span<const uint8_t>(slot.bytes.get(), slot.size);
}

ReadAhead::State ReadAhead::AwaitJob(size_t job) {
  // The readers are behind: the paths of further files are asked for now, in time that the
  // stream would otherwise spend asleep.
  if (HasRoom(kLargestClaim, 0)) Schedule(/*top_up=*/true);
  if (const State state = SlotOf(job).state; state != State::Waiting) return state;
  // Rather than waking for every file that the readers finish.
  const size_t last = std::min(job + kAwaitedFiles, scheduled_jobs_) - 1;
  std::unique_lock lock(mutex_);
  for (const size_t awaited : {last, job}) {
    awaited_job_ = awaited;
    wake_stream_.wait(lock, [&] { return SlotOf(awaited).state != State::Waiting; });
  }
  awaited_job_ = SIZE_MAX;
  return SlotOf(job).state;
}

void ReadAhead::Schedule(bool top_up) {
  // The window is refilled once it has fallen to half, so that the readers are woken for a batch
  // of files rather than for each one, and a batch costs the lock once here.
  if (!top_up && !IsLow()) return;
  const auto& runs = plan_.runs();
  size_t jobs = scheduled_jobs_;
  uint64_t batch_bytes = 0;
  while (next_run_ < runs.size() && HasRoom(jobs - scheduled_jobs_, batch_bytes)) {
    const ImagePlan::Run& run = runs[next_run_++];
    if (!run.content() || run.size == 0 || run.size > kLargestFile) continue;
    std::u16string path = run.content()->PlainFilePath();
    if (path.empty()) continue;
    const auto size = static_cast<size_t>(run.size);
    if (!Prepare(SlotOf(jobs), next_run_ - 1, std::move(path), size)) continue;
    ++jobs;
    batch_bytes += size;
  }
  if (jobs == scheduled_jobs_) return;
  const size_t added = jobs - scheduled_jobs_;
  {
    const std::lock_guard lock(mutex_);
    published_jobs_ = jobs;
  }
  scheduled_jobs_ = jobs;
  window_bytes_ += batch_bytes;
  if (readers_.empty()) StartReaders();
  if (added == 1) {
    wake_readers_.notify_one();
  } else {
    wake_readers_.notify_all();
  }
}

bool ReadAhead::Prepare(Slot& slot, size_t run, std::u16string path, size_t size) {
  // Made on this thread, which also frees it: a block that another thread's arena gave would
  // take that arena's lock to be freed, while the reader allocates from it. It is not cleared,
  // as the reader fills it or fails.
  if (slot.capacity < size || slot.capacity > std::max(size, kKeptBufferSize)) {
    slot.bytes.reset();
    slot.capacity = 0;
    // Whole pages, so that a slot seldom needs a larger buffer for the next file.
    const size_t capacity = (size + kBufferUnit - 1) / kBufferUnit * kBufferUnit;
    slot.bytes.reset(new (std::nothrow) uint8_t[capacity]);
    if (!slot.bytes) return false;
    slot.capacity = capacity;
  }
  slot.run = run;
  slot.path = std::move(path);
  slot.size = size;
  slot.state.store(State::Waiting, std::memory_order_relaxed);  // published under the lock
  return true;
}

// Only the stream's thread changes the jobs and the window, so it may look without the lock. The
// slot of the job taken last is kept out of the window, as its bytes are still in use.
bool ReadAhead::HasRoom(size_t more_files, uint64_t more_bytes) const {
  return scheduled_jobs_ - taken_jobs_ + more_files + 1 < kWindowFiles &&
         window_bytes_ + more_bytes < kWindowBytes;
}

bool ReadAhead::IsLow() const {
  return scheduled_jobs_ - taken_jobs_ <= kWindowFiles / 2 && window_bytes_ <= kWindowBytes / 2;
}

void ReadAhead::StartReaders() {
  for (size_t i = 0; i < kReaderCount; ++i) readers_.emplace_back([this] { Work(); });
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_readers_.wait(lock, [&] { return stopping_ || claimed_jobs_ < published_jobs_; });
    if (stopping_) return;
    const size_t first = claimed_jobs_;
    const size_t count =
        std::clamp<size_t>((published_jobs_ - first) / kReaderCount, 1, kLargestClaim);
    claimed_jobs_ += count;
    lock.unlock();
    for (size_t job = first; job < first + count; ++job) Finish(job, ReadWhole(SlotOf(job)));
    lock.lock();
  }
}

void ReadAhead::Finish(size_t job, bool read) {
  SlotOf(job).state = read ? State::Read : State::Failed;
  // The stream either sees the state before it sleeps, or has said which job it sleeps for,
  // holding the lock until it does.
  if (awaited_job_ == job) {
    const std::lock_guard lock(mutex_);
    wake_stream_.notify_one();
  }
}

bool ReadAhead::ReadWhole(Slot& slot) {
  try {
    platform::File file;
    const platform::FileOptions options{.pattern = platform::AccessPattern::Sequential};
    if (file.Open(slot.path, options) != platform::kSuccess) return false;
    size_t done = 0;
    while (done < slot.size) {
      size_t count = 0;
      const size_t wanted = slot.size - done;
      if (file.ReadAt(done, slot.bytes.get() + done, wanted, &count) != platform::kSuccess ||
          count == 0) {
        return false;
      }
      done += count;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace vorx::mastering
