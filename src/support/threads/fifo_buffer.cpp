/*
 * Implements the queue as a ring with a read and a write position. One mutex guards the positions
 * and one condition variable serves both sides, so each change that may end a wait notifies all.
 * Write() and Read() wait until the whole piece fits or is there, then copy it in at most two
 * parts.
 */
#include "support/threads/fifo_buffer.h"

#include <algorithm>
#include <cstring>

namespace vorx {

CFIFOBuffer::CFIFOBuffer(uint32_t capacity, Milliseconds write_timeout)
    : capacity_(capacity),
      write_timeout_(write_timeout),
      data_(std::make_unique<uint8_t[]>(capacity)) {}

int32_t CFIFOBuffer::Write(const void* data, uint32_t size) {
  std::unique_lock lock(mutex_);
  // Strictly more, since a full ring would have equal positions and look empty. With a capacity of
  // 8 and 3 bytes stored, a write of 4 goes in but one of 5 waits.
  const auto has_room = [&] { return aborted_ || Room() > size; };
  // A time-out aborts for both sides, so the reader gets -1 rather than waiting for data that was
  // never stored.
  if (!RealClock().WaitFor(changed_, lock, write_timeout_, has_room)) aborted_ = true;
  if (aborted_) {
    changed_.notify_all();
    return -1;
  }
  CopyIn(static_cast<const uint8_t*>(data), size);
  changed_.notify_all();
  return static_cast<int32_t>(size);
}

int32_t CFIFOBuffer::Read(void* buffer, uint32_t size) {
  std::unique_lock lock(mutex_);
  const auto has_data = [&] { return aborted_ || ended_ || Stored() >= size; };
  RealClock().WaitFor(changed_, lock, kWaitForever, has_data);
  if (aborted_) return -1;
  // What was stored before the end is still delivered; -1 comes only once the ring is empty.
  if (ended_) {
    if (Stored() == 0) return -1;
    size = std::min(size, Stored());
  }
  CopyOut(static_cast<uint8_t*>(buffer), size);
  changed_.notify_all();
  return static_cast<int32_t>(size);
}

void CFIFOBuffer::SetEnd() {
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void CFIFOBuffer::Abort() {
  const std::lock_guard lock(mutex_);
  aborted_ = true;
  changed_.notify_all();
}

void CFIFOBuffer::Reset() {
  const std::lock_guard lock(mutex_);
  write_position_ = 0;
  read_position_ = 0;
  aborted_ = false;
  ended_ = false;
}

uint32_t CFIFOBuffer::GetStoredBytes() const {
  const std::lock_guard lock(mutex_);
  return Stored();
}

uint32_t CFIFOBuffer::Stored() const {
  // When the writer has wrapped, its position is the smaller: with a capacity of 8, writing at 2
  // and reading at 6, 4 bytes are stored.
  return write_position_ >= read_position_ ? write_position_ - read_position_
                                           : write_position_ + capacity_ - read_position_;
}

uint32_t CFIFOBuffer::Room() const { return capacity_ - Stored(); }

void CFIFOBuffer::CopyIn(const uint8_t* data, uint32_t size) {
  if (size == 0) return;
  // The part up to the ring's end goes first, the rest to its start. With a capacity of 8,
  // position 6 and size 5, 2 bytes go to 6, 3 to 0, and the position becomes 3.
  const uint32_t to_end = std::min(size, capacity_ - write_position_);
  std::memcpy(&data_[write_position_], data, to_end);
  std::memcpy(&data_[0], data + to_end, size - to_end);
  write_position_ = (write_position_ + size) % capacity_;
}

void CFIFOBuffer::CopyOut(uint8_t* buffer, uint32_t size) {
  if (size == 0) return;
  const uint32_t to_end = std::min(size, capacity_ - read_position_);
  std::memcpy(buffer, &data_[read_position_], to_end);
  std::memcpy(buffer + to_end, &data_[0], size - to_end);
  read_position_ = (read_position_ + size) % capacity_;
}

}  // namespace vorx
