// A bounded byte queue between one producer thread and one consumer thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "support/threads/clock.h"
#include "support/threads/data_producer.h"

namespace vorx {

// The producer calls Write() and, after its last write, SetEnd(); the consumer calls Read(); any
// thread may call Abort(), which makes every waiting and later Write() and Read() answer -1. Each
// side sleeps until the other has made room or data. A write waits for room at most the write
// time-out, in real time since it waits for the other side's work, and then aborts the buffer.
//
// At least one byte always stays free, so a write of the capacity or more never finds room: write
// and read in pieces of at most half the capacity.
class CFIFOBuffer final : public CDataProducer {
 public:
  static constexpr Milliseconds kDefaultWriteTimeout{600000};

  explicit CFIFOBuffer(uint32_t capacity, Milliseconds write_timeout = kDefaultWriteTimeout);
  CFIFOBuffer(const CFIFOBuffer&) = delete;
  CFIFOBuffer& operator=(const CFIFOBuffer&) = delete;

  // Copies all `size` bytes once there is room for them: `size`, or -1 when aborted or timed out.
  int32_t Write(const void* data, uint32_t size);
  // Waits for `size` bytes, or for fewer at the end: the count copied, or -1 when aborted or when
  // the end is reached and nothing is left.
  int32_t Read(void* buffer, uint32_t size) override;
  bool HasFailed() const override { return IsAborted(); }

  void SetEnd();
  void Abort();
  bool IsAborted() const { return aborted_; }
  bool IsEnded() const { return ended_; }
  // Drops the contents and clears both flags. Neither side may be waiting.
  void Reset();

  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetStoredBytes() const;

 private:
  uint32_t Stored() const;  // under the lock
  uint32_t Room() const;    // under the lock
  void CopyIn(const uint8_t* data, uint32_t size);
  void CopyOut(uint8_t* buffer, uint32_t size);

  const uint32_t capacity_;
  const Milliseconds write_timeout_;
  const std::unique_ptr<uint8_t[]> data_;
  uint32_t write_position_ = 0;
  uint32_t read_position_ = 0;
  std::atomic<bool> aborted_ = false;
  std::atomic<bool> ended_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace vorx
