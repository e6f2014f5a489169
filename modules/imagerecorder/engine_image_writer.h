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
  // The first session. The plan's tracks must have modes.
  EngineImageWriter(const SessionPlan& plan, DISC_MEDIA_TYPE medium, uint32_t layer0_last_block);

  // Whether every track of the plan can be described.
  static bool CanDescribe(const SessionPlan& plan);

  // A later session of the same disc, after the lead-out and lead-in that close the one before.
  void AppendSession(const SessionPlan& plan);

  // Of the last session's tracks: the address of the first block after the pause (the first
  // track of the disc begins at 0), and the bytes of a block.
  size_t TrackCount() const { return sessions_.back().plan.tracks.size(); }
  int32_t TrackStart(size_t track) const { return sessions_.back().starts[track]; }
  uint32_t TrackBlocks(size_t track) const { return sessions_.back().plan.tracks[track].blocks; }
  // Where the track's first written block lies: its pause's, when the host sends that.
  int32_t FirstWrittenBlock(size_t track) const;
  uint32_t BlockSize(size_t track) const;
  // The bytes of the sessions before the last one, which the file holds first.
  uint64_t EarlierDataSize() const { return sessions_.back().offsets.front(); }

  // The chunks, "END!" and the footer that follow the tracks' data.
  std::vector<uint8_t> Describe() const;

 private:
  struct Session {
    SessionPlan plan;
    std::vector<int32_t> starts;
    std::vector<uint64_t> offsets;  // in the file; one more, for the end of the data
    uint8_t first_track = 1;
  };

  void LayOut(const SessionPlan& plan, int64_t first_start, uint64_t first_offset,
              uint8_t first_track);
  static void AddDiscAtOnce(const Session& session, image::DescriptionWriter& out);
  static void AddTrackList(const Session& session, image::DescriptionWriter& out);

  DISC_MEDIA_TYPE medium_;
  uint32_t layer0_last_block_;
  std::vector<Session> sessions_;
};

}  // namespace vorx::imagerecorder
