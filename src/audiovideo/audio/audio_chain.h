// The filter chain of an audio item: its source, one reader thread and one ring buffer per filter,
// and the end of a track that the next track fades in over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/time/rational.h"
#include "support/threads/data_producer.h"
#include "support/threads/fifo_buffer.h"
#include "support/threads/worker_thread.h"

namespace vorx {

class CAbstractAudioFilter;
class CAbstractAudioItem;
class CTransferItem;

inline constexpr uint32_t kChainBufferBytes = 0x20000;
// Stages hand over at most this much at a time, half a buffer, so that a reader never waits for
// more than a writer can put in.
inline constexpr uint32_t kChainPieceBytes = 0x10000;

// The head of the chain: the item's own samples, read on the first filter's thread, and on the
// thread that reads the chain once that filter has left the rest of them as they are.
class CAudioItemReader final : public CDataProducer {
 public:
  explicit CAudioItemReader(CAbstractAudioItem& item) : item_(item) {}

  // 0 at the end of the source; -1 once stopped or when the item failed.
  int32_t Read(void* buffer, uint32_t size) override;
  bool HasFailed() const override { return failed_; }
  void Stop() { stopped_ = true; }

 private:
  CAbstractAudioItem& item_;
  std::atomic<bool> stopped_ = false;
  std::atomic<bool> failed_ = false;
};

// Made by Open() of an item that has filters, stopped by its Close(). The thread that burns calls
// every operation; the filters run on their reader threads in between.
class CAudioChain {
 public:
  CAudioChain(CAbstractAudioItem& item, Milliseconds write_timeout);
  ~CAudioChain();  // stops
  CAudioChain(const CAudioChain&) = delete;
  CAudioChain& operator=(const CAudioChain&) = delete;

  // Starts one reader thread per filter on the range from `start`. False, with an error entry and
  // the chain stopped, when a thread cannot be started.
  bool Start(std::span<CAbstractAudioFilter* const> filters, CRational start);
  // From the last stage, at most kChainPieceBytes: the count, 0 at the end, -1 when a stage
  // failed (its entries join the caller's error list once Stop() has run). Once a stage has ended
  // and left the rest of its range as it is, what it left is read from its input, on the caller's
  // thread: from the item, in pieces of any size, when that stage is the first.
  int32_t Read(void* buffer, uint32_t size);
  // Aborts every stage and waits for the reader threads; their error entries join the caller's.
  void Stop();

  int32_t GetRunningReaders() const { return running_readers_; }

 private:
  // What stage `stage` reads: the item, or the buffer of the stage before; the last stage's
  // buffer for the number of stages.
  CDataProducer& InputOf(size_t stage);

  CAbstractAudioItem& item_;
  const Milliseconds write_timeout_;
  CAudioItemReader source_;
  std::vector<CAbstractAudioFilter*> filters_;
  std::vector<std::unique_ptr<CFIFOBuffer>> buffers_;
  // The input that Read() takes, as InputOf() counts, and how much is left of it when it is not
  // the last buffer.
  size_t reading_ = 0;
  uint64_t left_ = 0;
  std::atomic<int32_t> running_readers_ = 0;
  std::vector<std::unique_ptr<WorkerThread>> readers_;  // last, so that they end first
};

// The tail: the end of a track past its effective end, which the next track fades in over. One
// is pending at a time, for the track that follows the one that left it. Any thread.
void KeepTail(std::vector<uint8_t> samples, const CTransferItem* next);
// The pending tail when it was left for `item`; empty otherwise. A tail left for another track
// is dropped.
std::vector<uint8_t> TakeTail(const CTransferItem& item);
// At the end of a burn, whether it ended well or not, and when the next track goes away.
void DropTail();
void DropTailFor(const CTransferItem& item);

}  // namespace vorx
