#include "audiovideo/audio/audio_filter.h"

#include <algorithm>

#include "audiovideo/audio/audio_chain.h"
#include "audiovideo/audio/audio_item.h"
#include "support/threads/fifo_buffer.h"

namespace vorx {

void CAbstractAudioFilter::Run(CAbstractAudioItem& item, CDataProducer& source, CFIFOBuffer& sink,
                               CRational start) {
  bytes_read_ = 0;
  limit_ = item.TimeToBytes(item.GetClampedEnd() - start);
  leaves_the_rest_ = false;
  left_as_they_are_ = 0;
  source_ = &source;
  sink_ = &sink;
  bool processed = Process(kCdSampleRate, kCdChannels, kCdBitsPerSample);
  if (processed && leaves_the_rest_) {
    // Known before the end of the sink, which is what tells its reader to look.
    if (!item.ReadsOnOneThread()) {
      left_as_they_are_ = limit_ - std::min(limit_, bytes_read_);
    } else {
      processed = PassTheRestThrough();
    }
  }
  // A stage that stops early for want of its source must not look like the end of the track.
  if (processed) {
    sink.SetEnd();
  } else {
    sink.Abort();
  }
  source_ = nullptr;
  sink_ = nullptr;
}

int32_t CAbstractAudioFilter::ReadSource(void* buffer, uint32_t size) {
  if (size == 0) return 0;
  size = static_cast<uint32_t>(std::min<uint64_t>(size, limit_ - std::min(limit_, bytes_read_)));
  if (size == 0) return 0;
  const int32_t got = source_->Read(buffer, size);
  if (got < 0) return source_->HasFailed() ? -1 : 0;
  bytes_read_ += static_cast<uint32_t>(got);
  return got;
}

bool CAbstractAudioFilter::PassTheRestThrough() {
  std::vector<uint8_t> work(kChainPieceBytes);
  for (;;) {
    const int32_t got = ReadSource(work.data(), kChainPieceBytes);
    if (got < 0) return false;
    if (got == 0 || !WriteSink(work.data(), static_cast<uint32_t>(got))) return true;
  }
}

bool CAbstractAudioFilter::WriteSink(const void* buffer, uint32_t size) {
  return sink_ && sink_->Write(buffer, size) == static_cast<int32_t>(size);
}

}  // namespace vorx
