// What a pass does with the chunks. Each sink runs on a thread of its own.
#pragma once

#include <atomic>
#include <source_location>
#include <vector>

#include "contracts/progress.h"
#include "modules/transfer/track_source.h"

namespace vorx::transfer {

class ChunkSink {
 public:
  virtual ~ChunkSink() = default;

  // Gets every chunk in order. Both answer false after an error entry.
  virtual bool Take(const Chunk& chunk) = 0;
  // After the last chunk.
  virtual bool Complete() { return true; }
  // In the end, unless Complete() has succeeded.
  virtual void GiveUp() {}

  // Any thread may ask.
  RecorderStage stage() const { return stage_; }

 protected:
  void SetStage(RecorderStage stage) { stage_ = stage; }

 private:
  std::atomic<RecorderStage> stage_ = RecorderStage::Idle;
};

// The block at which each track was written.
using TrackStarts = std::vector<int32_t>;

// Writes the tracks to one recorder, session by session.
class RecorderWriter : public ChunkSink {
 public:
  // `options` is a plan without tracks. The first track was made for `session_start`.
  RecorderWriter(CDRDriver& driver, const Tracks& tracks, SessionPlan options,
                 int32_t session_start)
      : driver_(driver),
        tracks_(tracks),
        options_(std::move(options)),
        session_start_(session_start) {}

  bool Take(const Chunk& chunk) override;
  bool Complete() override;
  void GiveUp() override;

  const TrackStarts& track_starts() const { return starts_; }

 private:
  bool BeginTrack(size_t track);
  bool BeginSession(size_t first_track);
  bool EndSession();
  bool Check(DriveError error, std::source_location where = std::source_location::current());

  CDRDriver& driver_;
  const Tracks& tracks_;
  const SessionPlan options_;
  const int32_t session_start_;
  TrackStarts starts_;
  std::optional<size_t> first_track_of_open_session_;
};

// Reads the tracks back from one recorder and compares them.
class RecorderVerifier : public ChunkSink {
 public:
  RecorderVerifier(CDRDriver& driver, const Tracks& tracks, const TrackStarts& starts)
      : driver_(driver), tracks_(tracks), starts_(starts) {}

  bool Take(const Chunk& chunk) override;
  bool Complete() override;
  void GiveUp() override { LeaveReadMode(); }

  bool needed_retries() const { return needed_retries_; }

 private:
  bool SelectReadMode(const Track& track);
  void LeaveReadMode();
  bool ReadBack(const Track& track, int32_t first_block, uint32_t count);
  DriveError Read(const Track& track, uint8_t* buffer, int32_t block, uint32_t count);

  CDRDriver& driver_;
  const Tracks& tracks_;
  const TrackStarts& starts_;
  BlockMemory read_back_;
  uint32_t read_back_size_ = 0;  // bytes
  uint32_t read_back_capacity_ = 0;
  bool mode_selected_ = false;
  bool needed_retries_ = false;
};

// Copies the tracks into the cache file, from its start.
class CacheWriter : public ChunkSink {
 public:
  explicit CacheWriter(PFile& file) : file_(file) {}

  bool Take(const Chunk& chunk) override;
  bool Complete() override;

 private:
  PFile& file_;
};

class Discarder : public ChunkSink {
 public:
  bool Take(const Chunk&) override { return true; }
};

}  // namespace vorx::transfer
