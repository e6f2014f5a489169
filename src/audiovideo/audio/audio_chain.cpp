/*
 * Runs an item's filters as a pipeline: the first stage reads the item through CAudioItemReader,
 * later stages read the buffer of the stage before, and Read() drains the last buffer on the
 * caller's thread. A chain serves one run of Start(), Read() and Stop(), because nothing clears
 * the source's stop flag again. The tail functions are separate from the chain and share one
 * process-wide slot under a mutex.
 */
#include "audiovideo/audio/audio_chain.h"

#include <mutex>
#include <utility>

#include "audiovideo/audio/audio_filter.h"
#include "audiovideo/audio/audio_item.h"

namespace vorx {
namespace {

struct PendingTail {
  std::mutex mutex;
  std::vector<uint8_t> samples;
  const CTransferItem* next = nullptr;
};

PendingTail& Tail() {
  static PendingTail tail;
  return tail;
}

}  // namespace

int32_t CAudioItemReader::Read(void* buffer, uint32_t size) {
  if (size == 0) return 0;
  // A stop returns -1 without setting failed_, which lets ReadSource() in the filter treat it as
  // an end and not as a failure.
  if (stopped_) return -1;
  uint32_t read = 0;
  if (item_.ReadSamples(buffer, size, &read) != 0) {
    failed_ = true;
    return -1;
  }
  return static_cast<int32_t>(read);
}

CAudioChain::CAudioChain(CAbstractAudioItem& item, Milliseconds write_timeout)
    : item_(item), write_timeout_(write_timeout), source_(item) {}

CAudioChain::~CAudioChain() { Stop(); }

bool CAudioChain::Start(std::span<CAbstractAudioFilter* const> filters, CRational start) {
  filters_.assign(filters.begin(), filters.end());
  reading_ = filters.size();
  // All buffers exist before the first thread starts, because each thread is given raw pointers to
  // its source and sink.
  for (size_t stage = 0; stage < filters.size(); ++stage) {
    buffers_.push_back(std::make_unique<CFIFOBuffer>(kChainBufferBytes, write_timeout_));
  }
  for (size_t stage = 0; stage < filters.size(); ++stage) {
    CDataProducer* source =
        stage == 0 ? static_cast<CDataProducer*>(&source_) : buffers_[stage - 1].get();
    CFIFOBuffer* sink = buffers_[stage].get();
    CAbstractAudioFilter* filter = filters[stage];
    readers_.push_back(std::make_unique<WorkerThread>(u"AudioReader", [=, this] {
      filter->Run(item_, *source, *sink, start);
      --running_readers_;
    }));
    // Counted before it runs, so that Stop() cannot miss a thread that has not begun.
    ++running_readers_;
    if (!readers_.back()->StartThread()) {
      --running_readers_;
      readers_.pop_back();
      Stop();
      return false;
    }
  }
  return true;
}

CDataProducer& CAudioChain::InputOf(size_t stage) {
  return stage == 0 ? static_cast<CDataProducer&>(source_) : *buffers_[stage - 1];
}

int32_t CAudioChain::Read(void* buffer, uint32_t size) {
  // Each pass reads one input or steps one stage back. With two filters, if the second leaves 400
  // bytes, reading_ drops from 2 to 1 and left_ is 400; if buffer 0 then ends after 100 and the
  // first filter left 1000, left_ becomes min(300, 1000) and the item supplies those 300.
  for (;;) {
    const bool last = reading_ == buffers_.size();
    uint64_t wanted = size;
    // A buffer never holds more than a piece for its reader; the item gives any size.
    if (reading_ > 0) wanted = std::min<uint64_t>(wanted, kChainPieceBytes);
    if (!last) wanted = std::min(wanted, left_);
    if (wanted == 0) return 0;
    CDataProducer& input = InputOf(reading_);
    const int32_t got = input.Read(buffer, static_cast<uint32_t>(wanted));
    if (got > 0) {
      if (!last) left_ -= static_cast<uint32_t>(got);
      return got;
    }
    if (got < 0 && input.HasFailed()) return -1;
    // The end of this input: the stage that made it may have left the rest of its own as it is.
    if (reading_ == 0) return 0;
    const uint64_t left = filters_[reading_ - 1]->GetBytesLeftAsTheyAre();
    if (left == 0) return 0;
    left_ = last ? left : std::min(left_, left);
    --reading_;
  }
}

void CAudioChain::Stop() {
  // The source and buffers are told to give up before the wait, or a reader blocked on a buffer
  // could hold it up. The buffers are freed after the threads that use them have ended.
  source_.Stop();
  for (const auto& buffer : buffers_) buffer->Abort();
  for (const auto& reader : readers_) reader->WaitForThreadEnd();
  readers_.clear();
  buffers_.clear();
  filters_.clear();
  reading_ = 0;
}

void KeepTail(std::vector<uint8_t> samples, const CTransferItem* next) {
  PendingTail& tail = Tail();
  const std::lock_guard lock(tail.mutex);
  tail.samples = std::move(samples);
  tail.next = next;
}

std::vector<uint8_t> TakeTail(const CTransferItem& item) {
  PendingTail& tail = Tail();
  const std::lock_guard lock(tail.mutex);
  // Only the address is compared, so the pointer is not followed even if that item is gone.
  const bool ours = tail.next == &item;
  tail.next = nullptr;
  std::vector<uint8_t> samples = std::exchange(tail.samples, {});
  return ours ? std::move(samples) : std::vector<uint8_t>{};
}

void DropTail() {
  PendingTail& tail = Tail();
  const std::lock_guard lock(tail.mutex);
  tail.samples = {};
  tail.next = nullptr;
}

void DropTailFor(const CTransferItem& item) {
  PendingTail& tail = Tail();
  const std::lock_guard lock(tail.mutex);
  if (tail.next != &item) return;
  tail.samples = {};
  tail.next = nullptr;
}

}  // namespace vorx
