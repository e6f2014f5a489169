// Reads the small files of a plan ahead of its stream, on a few threads of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "modules/mastering/image_plan.h"

namespace vorx::mastering {

// Opening and reading many small files one after the other costs a system call or three each;
// readers that open the next ones while the stream copies the present one take that off its
// thread. They read in the plan's order, and at most a bounded number of bytes ahead. A file that
// a reader cannot read completely is left to the stream, which opens it again and reports what
// fails. Only the stream's thread may call these; contents are asked for their paths there.
class ReadAhead {
 public:
  explicit ReadAhead(const ImagePlan& plan);
  // Stops the readers and waits for them.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // All bytes of the run at `index` of the plan's runs, when they were read ahead; they stay valid
  // until the next call. The stream asks for every run with content as it comes to it, in order.
  std::optional<std::span<const uint8_t>> Take(size_t index);

 private:
  enum class State : uint8_t { Waiting, Read, Failed };
  // The window is a ring of these: job k lies in slot k modulo their number. The stream fills a
  // slot before the readers are told of its job, and uses it again only once it has taken it.
  struct Slot {
    size_t run = 0;
    std::u16string path;
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    std::atomic<State> state = State::Waiting;  // the reader's last touch of the slot
  };

  // Hands further runs to the readers while the window has room: once it is low, or at once when
  // `top_up`.
  void Schedule(bool top_up = false);
  // False when its buffer cannot be had; the stream then reads the file itself.
  bool Prepare(Slot& slot, size_t run, std::u16string path, size_t size);
  // Whether the window has room beyond that many more files and bytes.
  bool HasRoom(size_t more_files, uint64_t more_bytes) const;
  // Whether the window has room enough to be refilled.
  bool IsLow() const;
  State AwaitJob(size_t job);
  Slot& SlotOf(size_t job) const;
  void StartReaders();
  void Work();
  void Finish(size_t job, bool read);
  static bool ReadWhole(Slot& slot);

  const ImagePlan& plan_;
  size_t next_run_ = 0;  // the first run not yet considered

  // Only the stream's thread uses these.
  size_t taken_jobs_ = 0;
  size_t scheduled_jobs_ = 0;
  uint64_t window_bytes_ = 0;  // of the jobs scheduled and not yet taken
  std::unique_ptr<Slot[]> slots_;

  std::mutex mutex_;
  std::condition_variable wake_readers_;
  std::condition_variable wake_stream_;
  size_t published_jobs_ = 0;  // under the mutex, like the two below
  size_t claimed_jobs_ = 0;
  bool stopping_ = false;
  // The job for which the stream sleeps; readers wake it for that job only.
  std::atomic<size_t> awaited_job_ = SIZE_MAX;
  std::vector<std::thread> readers_;
};

}  // namespace vorx::mastering
