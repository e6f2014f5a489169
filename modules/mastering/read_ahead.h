// Reads the small files of a plan ahead of its stream, on a few threads of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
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
  explicit ReadAhead(const ImagePlan& plan) : plan_(plan) {}
  // Stops the readers and waits for them.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // All bytes of the run at `index` of the plan's runs, when they were read ahead. The stream asks
  // for every run with content as it comes to it, in order.
  std::optional<std::vector<uint8_t>> Take(size_t index);

 private:
  enum class State { Waiting, Reading, Read, Failed };
  struct Job {
    size_t run = 0;
    std::u16string path;
    uint64_t size = 0;
    State state = State::Waiting;
    std::vector<uint8_t> bytes;
  };

  // Hands further runs to the readers while the window has room.
  void Schedule();
  // Whether the window has room beyond that many more files and bytes.
  bool HasRoom(size_t more_files, uint64_t more_bytes) const;
  // Whether the window has room enough to be refilled.
  bool IsLow() const;
  void StartReaders();
  void Work();
  static bool ReadWhole(Job& job);

  const ImagePlan& plan_;
  size_t next_run_ = 0;  // the first run not yet considered

  std::mutex mutex_;
  std::condition_variable wake_readers_;
  std::condition_variable wake_stream_;
  std::deque<Job> jobs_;   // in the order of the runs; the front is the next to be taken
  size_t taken_jobs_ = 0;  // jobs that have left the front, so job k is jobs_[k - taken_jobs_]
  size_t started_jobs_ = 0;
  uint64_t window_bytes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> readers_;
};

}  // namespace vorx::mastering
