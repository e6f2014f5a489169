#include "modules/transfer/chunk_ring.h"

#include <algorithm>

namespace vorx::transfer {

ChunkRing::ChunkRing(std::span<Chunk> slots, size_t consumer_count, size_t refill_slots)
    : slots_(slots),
      consumers_(consumer_count),
      wake_level_(std::clamp<size_t>(refill_slots, 1, slots.size())) {}

Chunk* ChunkRing::WaitForFreeSlot(Milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!HasFreeSlot()) {
    slot_freed_.wait_for(lock, timeout, [this] { return FreeSlots() >= wake_level_; });
  }
  return HasFreeSlot() ? &Slot(published_) : nullptr;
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
    const size_t free_before = FreeSlots();
    self.blocks_done += Slot(self.done++).block_count;
    if (free_before < wake_level_ && FreeSlots() >= wake_level_) slot_freed_.notify_one();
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

// As many as the slowest consumer that stays leaves.
size_t ChunkRing::FreeSlots() const {
  uint64_t held = 0;
  for (const Consumer& consumer : consumers_) {
    if (!consumer.left) held = std::max(held, published_ - consumer.done);
  }
  return slots_.size() - static_cast<size_t>(held);
}

}  // namespace vorx::transfer
