// A source decoded ahead of its reader, in pieces, by several threads at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "modules/audioplug/pcm_source.h"

namespace vorx::audioplug {

// Each worker decodes whole pieces of the file with a source of its own, which it positions at
// the piece's first frame; the reader takes the pieces in order. A source whose seeking gives the
// samples of continuous decoding thus reads as it would alone, only sooner. At most two pieces
// per worker are decoded and not yet read, whatever the length of the file.
//
// One thread reads and seeks; the workers start at the first Read after construction or a Seek
// and end at the next Seek or at destruction. Where the system gives no threads, the reader
// decodes on its own until the next Seek.
class ReadAheadSource final : public PcmSource {
 public:
  // Opens another source of the same file for a worker; null when it cannot.
  using Opener = std::function<std::unique_ptr<PcmSource>()>;

  // `first` answers what the file is and becomes the first worker's source.
  ReadAheadSource(std::unique_ptr<PcmSource> first, Opener opener, int64_t piece_frames,
                  int workers);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  const audio::AudioFormat& GetFileFormat() const override { return format_; }
  int64_t GetFrameCount() const override { return frames_; }
  // The frames of the current piece, up to `count`; 0 at the end. A piece that failed gives what
  // was decoded of it, then -1, and reading goes on with the next piece.
  int64_t Read(int16_t* frames, int64_t count) override;
  bool Seek(int64_t frame) override;
  std::vector<int64_t> GetMarks() const override { return marks_; }
  const SourceTags& GetTags() const override { return tags_; }

 private:
  struct Slot {
    int64_t piece = -1;  // the piece that it holds once ready
    bool ready = false;
    bool failed = false;
    bool last = false;  // the source ended inside or before it
    int64_t frames = 0;
    std::vector<int16_t> samples;
  };
  struct Worker {
    std::unique_ptr<PcmSource> source;
    int64_t position = -1;  // where the source stands; -1 when unknown
    std::thread thread;
  };

  bool StartWorkers();
  void StopWorkers();
  void Work(Worker& worker);
  int64_t ReadDirectly(int16_t* frames, int64_t count);
  // Decodes the piece into the slot, which nobody else touches until it is ready.
  void Decode(Worker& worker, int64_t piece, Slot& slot);
  Slot& SlotOf(int64_t piece) { return slots_[static_cast<size_t>(piece) % slots_.size()]; }

  const Opener opener_;
  const int64_t piece_frames_;
  const audio::AudioFormat format_;
  const int64_t frames_;
  const std::vector<int64_t> marks_;
  const SourceTags tags_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::vector<Worker> workers_;
  bool running_ = false;
  std::atomic<bool> stopping_ = false;
  int64_t start_ = 0;    // the first frame of piece 0
  int64_t reading_ = 0;  // the piece that the reader takes from
  int64_t offset_ = 0;   // frames of it already read
  bool ended_ = false;
  bool direct_ = false;        // no thread could be had: the reader decodes
  int64_t read_directly_ = 0;  // frames that it decoded since the start
};

}  // namespace vorx::audioplug
