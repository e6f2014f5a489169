#pragma once

#include "modules/mmc/medium/medium.h"
#include "modules/mmc/protocol/actions.h"
#include "modules/mmc/recording/options.h"

namespace vorx::mmc {

// Records one session, in the driver's order of calls.
class SessionRecorder {
 public:
  virtual ~SessionRecorder() = default;

  // Answers the track's first block.
  virtual int32_t BeginTrack(size_t index) = 0;
  // In order, from that block on, and no more than the plan says.
  virtual void Write(const uint8_t* data, int32_t block, uint32_t count) = 0;
  virtual void EndTrack() = 0;
  virtual void Finish() = 0;
  // Leaves the drive usable.
  virtual void Abort() = 0;
};

// Records one session of tracks one at a time. The plan's wish for disc-at-once is followed on
// DVD-R/RW; a CD is written track-at-once unless the plan says otherwise (see CdAtOnceWriter), and
// the other media know only one way.
class SessionWriter final : public SessionRecorder {
 public:
  // Checks the plan against the disc and prepares both drive and disc.
  SessionWriter(Device& device, SessionPlan plan, const RecordingOptions& options);

  int32_t BeginTrack(size_t index) override;
  void Write(const uint8_t* data, int32_t block, uint32_t count) override;
  void EndTrack() override;
  void Finish() override;

  // Empties the drive's cache and closes the track, and leaves the session open (see
  // HasAbandonedSession()). A first session on an overwritable disc is made unrecognisable instead.
  void Abort() override;

 private:
  void CheckPlan() const;
  bool ChooseAtOnce() const;
  void ApplyLayerBreak();
  void SetParameters(const TrackPlan& track, bool test_write);
  int32_t StartOverwriting();
  void WritePending(size_t size);
  void CloseOpenTrack();
  void PublishVirtualSession();
  void EraseVolumeStart();

  Device& device_;
  const SessionPlan plan_;
  const RecordingOptions options_;
  Medium medium_;
  bool at_once_ = false;

  bool in_track_ = false;
  int32_t track_start_ = 0;
  int32_t track_end_ = 0;
  int32_t simulated_gap_ = 0;
  int32_t next_block_;  // that the caller must bring
  int32_t pending_block_ = 0;
  Bytes pending_;  // from pending_block_ on; less than one command's worth between calls
  BlockWriting writing_;
};

}  // namespace vorx::mmc
