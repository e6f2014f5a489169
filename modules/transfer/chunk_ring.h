// The bounded buffer between the thread that reads the tracks and the recorders' threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <span>
#include <vector>

#include "modules/transfer/track_source.h"
#include "support/threads/clock.h"

namespace vorx::transfer {

// One producer; every consumer sees every chunk. A slot is reused when all have given it back: a
// consumer gives back a chunk when it asks for the next, or later when it keeps some, as one does
// that still works on a chunk while it takes the next. A producer that found the ring full is woken
// only once `refill_slots` are free again, so that it fills them at one go rather than being woken
// for every chunk. The slots are the owner's, who may hand the same ones, with their memory, to the
// next ring.
class ChunkRing {
 public:
  // One consumer for each entry of `kept_chunks`: the chunks before its latest that it still uses,
  // fewer than the slots.
  ChunkRing(std::span<Chunk> slots, const std::vector<size_t>& kept_chunks, size_t refill_slots);

  // For the producer.
  // The slot to fill next; null when none became free in time.
  Chunk* WaitForFreeSlot(Milliseconds timeout);
  void Publish();
  // No more chunks follow. Unless they are `complete`, consumers stop at once.
  void Close(bool complete);
  bool HasConsumers();
  // The blocks that the slowest consumer is through with.
  uint64_t GetBlocksDone();

  // For the consumers.
  // Gives back the chunks that the consumer no longer keeps and waits for the next; null when there
  // is none.
  const Chunk* Next(size_t consumer);
  bool IsAbandoned();
  // The consumer takes no more chunks, and holds nobody up but with the chunks that it keeps.
  void Leave(size_t consumer);
  // Of the consumer that has left, all chunks; when it has `finished` them, they count as done.
  void GiveBack(size_t consumer, bool finished);

 private:
  enum class State { Open, Complete, Abandoned };
  struct Consumer {
    size_t kept = 0;    // chunks
    uint64_t done = 0;  // chunks given back
    uint64_t taken = 0;
    uint64_t blocks_done = 0;
    bool left = false;
  };

  Chunk& Slot(uint64_t number) { return slots_[number % slots_.size()]; }
  size_t FreeSlots() const;
  bool HasFreeSlot() const { return FreeSlots() > 0; }
  // The chunks that the consumer has taken but for the latest that it keeps; they count as done.
  void GiveBackUnkept(Consumer& consumer);

  std::mutex mutex_;
  std::condition_variable slot_freed_;
  std::condition_variable chunk_published_;
  const std::span<Chunk> slots_;
  std::vector<Consumer> consumers_;
  const size_t wake_level_;  // free slots
  uint64_t published_ = 0;
  State state_ = State::Open;
};

}  // namespace vorx::transfer
