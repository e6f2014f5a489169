#include "modules/mastering/read_ahead.h"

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
  const auto& runs = plan_.runs();
  while (next_run_ < runs.size() && HasRoom()) {
    const ImagePlan::Run& run = runs[next_run_++];
    if (!run.content || run.size == 0 || run.size > kLargestFile) continue;
    std::u16string path = run.content->PlainFilePath();
    if (path.empty()) continue;
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back({.run = next_run_ - 1, .path = std::move(path), .size = run.size});
      window_bytes_ += run.size;
    }
    if (readers_.empty()) StartReaders();
    wake_readers_.notify_one();
  }
}

bool ReadAhead::HasRoom() const {
  // Only the stream's thread changes the jobs and the window, so it may look without the lock.
  return jobs_.size() < kWindowFiles && window_bytes_ < kWindowBytes;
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
    job.bytes.resize(static_cast<size_t>(job.size));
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
