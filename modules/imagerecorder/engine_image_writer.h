// A session laid out in the engine's own image format: the tracks' blocks one after the other,
// in the blocks of their modes and without the pauses that a drive makes (those that the host
// sends are kept), then the description of the layout.
#pragma once

#include <cstdint>
#include <vector>

#include "contracts/drive/drive_records.h"
#include "formats/image/image_file.h"
#include "support/media_type.h"

namespace vorx::imagerecorder {

class EngineImageWriter {
 public:
  // The plan's tracks must have modes.
  EngineImageWriter(const SessionPlan& plan, DISC_MEDIA_TYPE medium, uint32_t layer0_last_block);

  // Whether every track of the plan can be described.
  static bool CanDescribe(const SessionPlan& plan);

  // The address of the track's first block after its pause; the first track's begins at 0.
  int32_t TrackStart(size_t track) const { return starts_[track]; }
  // Where the track's first written block lies: its pause's, when the host sends that.
  int32_t FirstWrittenBlock(size_t track) const {
    return starts_[track] - static_cast<int32_t>(LeadBlocks(track));
  }
  uint32_t BlockSize(size_t track) const;

  // The chunks, "END!" and the footer that follow the tracks' data.
  std::vector<uint8_t> Describe() const;

 private:
  bool IsWrittenAtOnce() const;
  uint32_t LeadBlocks(size_t track) const;
  void AddDiscAtOnce(image::DescriptionWriter& out) const;
  void AddTrackList(image::DescriptionWriter& out) const;

  SessionPlan plan_;
  DISC_MEDIA_TYPE medium_;
  uint32_t layer0_last_block_;
  std::vector<int32_t> starts_;
  std::vector<uint64_t> offsets_;  // in the file; one more, for the end of the data
};

}  // namespace vorx::imagerecorder
