#include "modules/transfer/chunk_ring.h"

#include <algorithm>

namespace vorx::transfer {

ChunkRing::ChunkRing(size_t slot_count, size_t consumer_count)
    : slots_(slot_count), consumers_(consumer_count) {}

Chunk* ChunkRing::WaitForFreeSlot(Milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool free = slot_freed_.wait_for(lock, timeout, [this] { return HasFreeSlot(); });
  return free ? &Slot(published_) : nullptr;
}

void ChunkRing::Publish() {
  const std::lock_guard lock(mutex_);
  ++published_;
  chunk_published_.notify_all();
}

void ChunkRing::Close(bool complete) {
  const std::lock_guard lock(mutex_);
  state_ = complete ? State::Complete : State::Abandoned;
  chunk_published_.notify_all();
}

bool ChunkRing::HasConsumers() {
  const std::lock_guard lock(mutex_);
  return !std::ranges::all_of(consumers_, &Consumer::left);
}

uint64_t ChunkRing::GetBlocksDone() {
  const std::lock_guard lock(mutex_);
  // One that has left counts only when all have.
  const auto pace = [](const Consumer& c) { return std::pair(c.left, c.blocks_done); };
  return std::ranges::min(consumers_, {}, pace).blocks_done;
}

const Chunk* ChunkRing::Next(size_t consumer) {
  std::unique_lock lock(mutex_);
  Consumer& self = consumers_[consumer];
  if (self.holds_chunk) {
    self.blocks_done += Slot(self.done++).block_count;
    slot_freed_.notify_one();
  }
  chunk_published_.wait(lock, [&] { return self.done < published_ || state_ != State::Open; });
  self.holds_chunk = self.done < published_ && state_ != State::Abandoned;
  return self.holds_chunk ? &Slot(self.done) : nullptr;
}

bool ChunkRing::IsAbandoned() {
  const std::lock_guard lock(mutex_);
  return state_ == State::Abandoned;
}

void ChunkRing::Leave(size_t consumer) {
  const std::lock_guard lock(mutex_);
  consumers_[consumer].left = true;
  slot_freed_.notify_one();
}

bool ChunkRing::HasFreeSlot() const {
  return std::ranges::all_of(consumers_, [this](const Consumer& consumer) {
    return consumer.left || published_ - consumer.done < slots_.size();
  });
}

}  // namespace vorx::transfer
