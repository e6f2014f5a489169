// The disc in the drive. Nothing of it is kept between operations: another process may have
// changed the disc, and taken the drive's one notice of that.
#pragma once

#include "modules/mmc/medium/profiles.h"
#include "modules/mmc/protocol/queries.h"

namespace vorx::mmc {

// Of type NONE when the drive is empty or still looking at the disc.
MediumKind ReadMediumKind(Device& device);
int ReadLayerCount(Device& device, const MediumKind& kind);
DISC_MEDIA_TYPE ReadMediumType(Device& device);

struct Medium {
  MediumKind kind;
  DiscState disc;
  TrackState last_track;   // of sequential media only
  bool formatted = false;  // overwritable media; BD-R for pseudo-overwrite

  bool is_overwritable() const { return kind.recording == Recording::Overwrite; }
  bool is_pseudo_overwrite() const { return kind.recording == Recording::BdR && formatted; }
  bool is_appendable() const {
    return kind.recording != Recording::None && disc.status <= DiscState::Status::Appendable &&
           last_track.next_writable;
  }
  // Of sequential media: nothing is recorded or reserved.
  bool is_untouched() const {
    return is_appendable() && disc.last_track == 1 && last_track.is_invisible();
  }
};

// Fails without a readable disc.
Medium ReadMedium(Device& device);

std::vector<TrackState> ReadAllTracks(Device& device, const Medium& medium);
// The tracks of the last session that are begun or reserved, and not closed.
std::vector<TrackState> ReadUnfinishedTracks(Device& device, const Medium& medium);

// An overwritable disc has no empty state of its own. It counts as empty while the blocks in which
// every file system announces itself are zero.
bool IsEmpty(Device& device, const Medium& medium);
int32_t GetDiscFlags(const Medium& medium, bool empty);

DiscCapacity ReadDiscCapacity(Device& device, const Medium& medium);
// Fails with ModeNotSupported for a disc of one layer.
int32_t ReadLayer0Blocks(Device& device, const Medium& medium);
// The copy protection system of a DVD; 0 for none.
int32_t ReadProtectionSystem(Device& device, const MediumKind& kind);

}  // namespace vorx::mmc
