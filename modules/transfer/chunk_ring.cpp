/*
 * Passes chunks from one producer to several consumers through a fixed set of slots, with all
 * counters under one mutex. The counters only grow, and for each consumer done <= taken <=
 * published_ holds. The producer fills the slot from WaitForFreeSlot() outside the lock and then
 * calls Publish(); a consumer loops on Next() and ends with Leave() and GiveBack().
 */
#include "modules/transfer/chunk_ring.h"

#include <algorithm>

namespace vorx::transfer {
namespace {

size_t MostKept(const std::vector<size_t>& kept_chunks) {
  return kept_chunks.empty() ? 0 : std::ranges::max(kept_chunks);
}

}  // namespace

// The slots that the consumers keep cannot be free for the producer to wait for.
ChunkRing::ChunkRing(std::span<Chunk> slots, const std::vector<size_t>& kept_chunks,
                     size_t refill_slots)
    : slots_(slots),
      consumers_(kept_chunks.size()),
      wake_level_(std::clamp<size_t>(refill_slots, 1, slots.size() - MostKept(kept_chunks))) {
  for (size_t i = 0; i < kept_chunks.size(); ++i) consumers_[i].kept = kept_chunks[i];
}

Chunk* ChunkRing::WaitForFreeSlot(Milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!HasFreeSlot()) {
    slot_freed_.wait_for(lock, timeout, [this] { return FreeSlots() >= wake_level_; });
  }
  // A timeout below the wake level still yields a slot if one is free.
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
  // Pairs compare `left` first, and false sorts before true: with one consumer gone at 900 blocks
  // and two staying at 400 and 700, the answer is 400.
  return std::ranges::min(consumers_, {}, pace).blocks_done;
}

const Chunk* ChunkRing::Next(size_t consumer) {
  std::unique_lock lock(mutex_);
  Consumer& self = consumers_[consumer];
  GiveBackUnkept(self);
  chunk_published_.wait(lock, [&] { return self.taken < published_ || state_ != State::Open; });
  // After Complete the unread chunks are still handed out; after Abandoned they are not.
  if (self.taken == published_ || state_ == State::Abandoned) return nullptr;
  return &Slot(self.taken++);
}

void ChunkRing::GiveBackUnkept(Consumer& consumer) {
  const size_t free_before = FreeSlots();
  // With kept 1, taken 5 and done 3, chunk 3 is given back and chunk 4, the latest, stays.
  while (consumer.taken - consumer.done > consumer.kept) {
    consumer.blocks_done += Slot(consumer.done++).block_count;
  }
  if (free_before < wake_level_ && FreeSlots() >= wake_level_) slot_freed_.notify_one();
}

bool ChunkRing::IsAbandoned() {
  const std::lock_guard lock(mutex_);
  return state_ == State::Abandoned;
}

void ChunkRing::Leave(size_t consumer) {
  const std::lock_guard lock(mutex_);
  Consumer& self = consumers_[consumer];
  self.left = true;
  // Without counting it in blocks_done, since a chunk still held here is one whose Take() did not
  // succeed.
  if (self.kept == 0) self.done = self.taken;
  slot_freed_.notify_one();
}

void ChunkRing::GiveBack(size_t consumer, bool finished) {
  const std::lock_guard lock(mutex_);
  Consumer& self = consumers_[consumer];
  for (; self.done < self.taken; ++self.done) {
    if (finished) self.blocks_done += Slot(self.done).block_count;
  }
  slot_freed_.notify_one();
}

// As many as the slowest consumer leaves that stays, or that has left but still works on chunks.
size_t ChunkRing::FreeSlots() const {
  // With 8 slots, 10 chunks published and consumers done with 7 and 4, 6 are held and 2 free.
  uint64_t held = 0;
  for (const Consumer& consumer : consumers_) {
    if (!consumer.left || consumer.done < consumer.taken) {
      held = std::max(held, published_ - consumer.done);
    }
  }
  return slots_.size() - static_cast<size_t>(held);
}

}  // namespace vorx::transfer
