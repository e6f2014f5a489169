// What a pass does with the chunks. Each sink runs on a thread of its own.
#pragma once

#include <atomic>
#include <source_location>
#include <vector>

#include "contracts/progress.h"
#include "modules/transfer/block_comparer.h"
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
  // The chunks before the latest that the sink may still use once Take() has returned: a chunk
  // stays unchanged until the sink has taken that many more, or until Complete() or GiveUp() has
  // returned. Fewer than the slots of the pass.
  virtual size_t kept_chunks() const { return 0; }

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

// Reads the tracks back from one recorder and compares them. A chunk is compared on a thread of
// its own while the next one is read, so the verifier keeps a chunk; the commands to the drive all
// go out from the sink's thread.
class RecorderVerifier : public ChunkSink {
 public:
  RecorderVerifier(CDRDriver& driver, const Tracks& tracks, const TrackStarts& starts)
      : driver_(driver), tracks_(tracks), starts_(starts) {}

  bool Take(const Chunk& chunk) override;
  bool Complete() override;
  void GiveUp() override;
  size_t kept_chunks() const override { return 1; }

  bool needed_retries() const { return needed_retries_; }

 private:
  struct ReadBack {
    BlockMemory bytes;
    uint32_t capacity = 0;  // bytes
    uint32_t size = 0;
    int32_t first_block = 0;
    uint32_t block_size = 0;
  };

  bool SelectReadMode(const Track& track);
  void LeaveReadMode();
  // Into the read-back that is not being compared.
  DriveError ReadAtOnce(const Track& track, int32_t first_block, uint32_t count);
  bool ReadBlockByBlock(const Track& track);
  DriveError Read(const Track& track, uint8_t* buffer, int32_t block, uint32_t count);
  // Waits for the comparison under way. False after an error entry.
  bool Settle();

  CDRDriver& driver_;
  const Tracks& tracks_;
  const TrackStarts& starts_;
  ReadBack read_backs_[2];
  size_t filling_ = 0;  // of the read-backs, the one that the next read fills
  bool comparing_ = false;
  bool mode_selected_ = false;
  bool needed_retries_ = false;
  BlockComparer comparer_;  // last: its thread reads the other members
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
