#include "modules/mastering/read_ahead.h"

#include <new>
#include <utility>

#include "platform/file.h"

namespace vorx::mastering {
namespace {

constexpr size_t kReaderCount = 3;
// Larger files are read by the stream, straight into the caller's buffer.
constexpr uint64_t kLargestFile = 256 * 1024;
constexpr uint64_t kWindowBytes = 4 << 20;
constexpr size_t kWindowFiles = 256;

}  // namespace

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_readers_.notify_all();
  for (std::thread& reader : readers_) reader.join();
}

std::optional<std::vector<uint8_t>> ReadAhead::Take(size_t index) {
  std::optional<std::vector<uint8_t>> bytes;
  {
    std::unique_lock lock(mutex_);
    if (!jobs_.empty() && jobs_.front().run == index) {
      Job& job = jobs_.front();
      wake_stream_.wait(lock,
                        [&] { return job.state == State::Read || job.state == State::Failed; });
      if (job.state == State::Read) bytes = std::move(job.bytes);
      window_bytes_ -= job.size;
      jobs_.pop_front();
      ++taken_jobs_;
    }
  }
  Schedule();
  return bytes;
}

void ReadAhead::Schedule() {
  // The window is refilled once it has fallen to half, so that the readers are woken for a batch
  // of files rather than for each one, and each job costs the lock once here.
  if (!IsLow()) return;
  const auto& runs = plan_.runs();
  std::vector<Job> batch;
  uint64_t batch_bytes = 0;
  while (next_run_ < runs.size() && HasRoom(batch.size(), batch_bytes)) {
    const ImagePlan::Run& run = runs[next_run_++];
    if (!run.content || run.size == 0 || run.size > kLargestFile) continue;
    std::u16string path = run.content->PlainFilePath();
    if (path.empty()) continue;
    Job& job =
        batch.emplace_back(Job{.run = next_run_ - 1, .path = std::move(path), .size = run.size});
    // Made on this thread, which also frees it: a block that another thread's arena gave would
    // take that arena's lock to be freed, while the reader allocates from it.
    try {
      job.bytes.resize(static_cast<size_t>(run.size));
    } catch (const std::bad_alloc&) {
      batch.pop_back();  // the stream reads it itself
      continue;
    }
    batch_bytes += run.size;
  }
  if (batch.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    for (Job& job : batch) jobs_.push_back(std::move(job));
    window_bytes_ += batch_bytes;
  }
  if (readers_.empty()) StartReaders();
  if (batch.size() == 1) {
    wake_readers_.notify_one();
  } else {
    wake_readers_.notify_all();
  }
}

// Only the stream's thread changes the jobs and the window, so it may look without the lock.
bool ReadAhead::HasRoom(size_t more_files, uint64_t more_bytes) const {
  return jobs_.size() + more_files < kWindowFiles && window_bytes_ + more_bytes < kWindowBytes;
}

bool ReadAhead::IsLow() const {
  return jobs_.size() <= kWindowFiles / 2 && window_bytes_ <= kWindowBytes / 2;
}

void ReadAhead::StartReaders() {
  for (size_t i = 0; i < kReaderCount; ++i) readers_.emplace_back([this] { Work(); });
}

void ReadAhead::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_readers_.wait(lock,
                       [&] { return stopping_ || started_jobs_ < taken_jobs_ + jobs_.size(); });
    if (stopping_) return;
    // The job stays where it is until the stream has seen it finished.
    Job& job = jobs_[started_jobs_++ - taken_jobs_];
    job.state = State::Reading;
    lock.unlock();
    const bool read = ReadWhole(job);
    lock.lock();
    job.state = read ? State::Read : State::Failed;
    if (&job == &jobs_.front()) wake_stream_.notify_one();
  }
}

bool ReadAhead::ReadWhole(Job& job) {
  try {
    platform::File file;
    const platform::FileOptions options{.pattern = platform::AccessPattern::Sequential};
    if (file.Open(job.path, options) != platform::kSuccess) return false;
    size_t done = 0;
    while (done < job.bytes.size()) {
      size_t count = 0;
      const size_t wanted = job.bytes.size() - done;
      if (file.ReadAt(done, job.bytes.data() + done, wanted, &count) != platform::kSuccess ||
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
