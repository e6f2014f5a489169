// A stage of an audio item's filter chain, which runs on a reader thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/time/rational.h"

namespace vorx {

class CAbstractAudioItem;
class CDataProducer;
class CFIFOBuffer;

// A filter reads CD audio from its source (the item, or the stage before) and writes what it makes
// into its sink. Run() and the reading and writing run on the filter's reader thread; the rest on
// the thread that burns, while the filter does not run.
class CAbstractAudioFilter {
 public:
  virtual ~CAbstractAudioFilter() = default;

  // Whether the filter can work at all; a filter that cannot is dropped from the chain.
  virtual bool IsUsable() const = 0;
  virtual std::unique_ptr<CAbstractAudioFilter> Clone() const = 0;
  virtual uint32_t GetId() const = 0;
  virtual std::u16string_view GetName() const = 0;
  // Whether the filter changes the audio and so must be prepared before the transfer.
  virtual bool IsActive() const = 0;
  virtual bool Prepare(CAbstractAudioItem& /*item*/, intptr_t /*context*/) { return false; }
  // The filter's settings as a block of its own, or none.
  virtual std::vector<uint8_t> Serialize() const { return {}; }

  // The body of the reader thread: processes the item's range from `start` to its clamped end,
  // then ends the sink, or aborts it when the source failed.
  void Run(CAbstractAudioItem& item, CDataProducer& source, CFIFOBuffer& sink, CRational start);
  // Once the sink has ended: how many bytes of the range the filter left in its source for the
  // sink's reader to take from there as they are; 0 when it passed on all that it read.
  uint64_t GetBytesLeftAsTheyAre() const { return left_as_they_are_; }

 protected:
  // Transforms the source into the sink. False when the source failed.
  virtual bool Process(int32_t sample_rate, int32_t channels, int32_t bits_per_sample) = 0;

  // At most `size` bytes, never past the range: 0 at its end, -1 when the source failed.
  int32_t ReadSource(void* buffer, uint32_t size);
  // False when the sink took less than all (it was aborted).
  bool WriteSink(const void* buffer, uint32_t size);
  // Called by a Process() that ends with true when the rest of the range passes unchanged: the
  // sink's reader then takes it straight from the source, which spares every byte a copy through
  // the sink and the hand-over between two threads; or, for an item whose reads stay on one
  // thread, Run() copies it through.
  void LeaveTheRestAsItIs() { leaves_the_rest_ = true; }

 private:
  // The rest of the range from the source into the sink; false when the source failed.
  bool PassTheRestThrough();

  bool leaves_the_rest_ = false;
  uint64_t left_as_they_are_ = 0;
  uint64_t bytes_read_ = 0;
  uint64_t limit_ = 0;
  CDataProducer* source_ = nullptr;
  CFIFOBuffer* sink_ = nullptr;
};

}  // namespace vorx
