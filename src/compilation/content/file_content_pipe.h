#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "support/threads/worker_thread.h"
#include "vorx/file_system_content.h"

namespace vorx {

// Lets one consumer read what a producer writes. The producer runs on a thread of its own, copies
// straight into the buffer of the current Read() and waits while there is none.
class CFileContentPipe final : public VorxImplements<FileSystemContent::IFileContent> {
 public:
  // Starts the producer, which must outlive the pipe. Without one the pipe has failed.
  explicit CFileContentPipe(FileSystemContent::IFileProducer* producer);
  // Refuses the producer's further writes and waits for it to return.
  ~CFileContentPipe() override;

  // Number 0 is the stream that the producer writes to.
  void* GetInterfaceByNumber(int32_t number) override;
  // Answers how many bytes came: all, unless the producer has ended. The rest becomes zeros.
  uint32_t Read(void* buffer, uint32_t size) override;
  bool IsFinished() override;
  bool HasFailed() override;
  void Release() override { delete this; }

  // Waits until the producer has ended or has more to give. A producer may still fail after the
  // last byte that was expected of it.
  void WaitForProducer();

 private:
  enum class State { Producing, Finished, Failed };

  class Stream final : public FileSystemContent::IDataInputStream2 {
   public:
    explicit Stream(CFileContentPipe& pipe) : pipe_(pipe) {}

    void* GetInterfaceByNumber(int32_t number) override { return number == 0 ? this : nullptr; }
    void* Destroy(uint32_t) override { return nullptr; }
    bool WantsData() override { return true; }
    bool Write2(const void* data, uint32_t size) override {
      return pipe_.Deliver({static_cast<const uint8_t*>(data), size});
    }

   private:
    CFileContentPipe& pipe_;
  };

  void Produce(FileSystemContent::IFileProducer& producer);
  bool Deliver(std::span<const uint8_t> data);
  void End(State state);

  Stream stream_{*this};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<uint8_t> wanted_;  // what the current Read() still lacks
  bool producer_waits_ = false;
  bool reader_gone_ = false;
  State state_ = State::Producing;
  WorkerThread thread_;
};

}  // namespace vorx
