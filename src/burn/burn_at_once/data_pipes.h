// Where burn-at-once reads a file's bytes itself: a file on disk, or a producer of the caller's
// that runs on a thread of its own and hands its bytes over through the recorder's ring buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/pfile.h"
#include "support/threads/fifo_buffer.h"
#include "support/threads/worker_thread.h"
#include "vorx/file_system_content.h"

namespace vorx::burn_at_once {

class DataPipe {
 public:
  virtual ~DataPipe() = default;

  // Up to `size` bytes. False when the source has failed; `received` is 0 at the end.
  virtual bool Read(void* buffer, uint32_t size, uint32_t& received) = 0;
  bool IsDone() const { return done_; }
  bool HasFailed() const { return failed_; }

 protected:
  bool done_ = false;
  bool failed_ = false;
};

// Null, with an error entry, when the file cannot be opened for reading.
std::unique_ptr<DataPipe> OpenFilePipe(std::u16string_view path);

// Runs the producer at once; `start_sector` is what the producer learns of its file's place. The
// pipe ends the thread before it is gone, and empties the buffer when it begins.
std::unique_ptr<DataPipe> OpenProducerPipe(FileSystemContent::IFileProducer& producer,
                                           uint32_t start_sector, CFIFOBuffer& fifo);

}  // namespace vorx::burn_at_once
