#pragma once

#include <optional>

#include "formats/mmc/configuration.h"
#include "modules/mmc/recording/cd_layout.h"
#include "modules/mmc/recording/session_writer.h"

namespace vorx::mmc {

// Records the first session of a CD at once: after a cue sheet, with the pauses sent by the driver
// and the CD-TEXT in the lead-in's R to W channels; or, where the drive offers only that or the
// plan asks for it, as raw blocks whose sub-channels, lead-in and lead-out the driver makes.
class CdAtOnceWriter final : public SessionRecorder {
 public:
  // Checks the plan against the disc and the drive, and writes the lead-in.
  CdAtOnceWriter(Device& device, SessionPlan plan, const RecordingOptions& options,
                 const CdMastering& drive);

  int32_t BeginTrack(size_t index) override;
  void Write(const uint8_t* data, int32_t block, uint32_t count) override;
  void EndTrack() override;
  void Finish() override;
  void Abort() override;

 private:
  void SetParameters(bool at_once, bool test_write);
  void SendCueSheet(const CdMastering& drive);
  void WriteLeadIn();
  // Blocks that hold nothing: silence, or zeros in the track's mode.
  void WriteEmpty(int32_t block, int32_t count, TRACKMODE mode);
  void WriteData(const uint8_t* data, int32_t block, uint32_t count, TRACKMODE mode);
  void WriteForm1(const uint8_t* data, int32_t block, uint32_t count, TRACKMODE mode);
  TRACKMODE ModeOf(size_t track) const { return plan_.tracks[track].mode; }

  Device& device_;
  const SessionPlan plan_;
  const RecordingOptions options_;
  const CdLayout layout_;
  const bool raw_;
  int32_t lead_in_start_ = 0;
  std::optional<SubChannelMaker> sub_channels_;  // when raw

  std::optional<size_t> track_;  // that is being written
  size_t next_track_ = 0;
  int32_t next_block_ = 0;
};

}  // namespace vorx::mmc
