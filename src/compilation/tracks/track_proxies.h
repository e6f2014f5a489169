// A track in another layout than its own, in both directions.
#pragma once

#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

// The library's track as the caller's interface version expects it. The answer owns the track; for
// an older caller it is a CVorxIsoTrack in name only.
CVorxIsoTrack* HandOutTrack(VorxPtr<CVorxIsoTrack> track);

// Holds a caller's track for the length of one exported call and shows it in the current layout.
// The caller's object is never destroyed.
class CIsoTrackHolder {
 public:
  CIsoTrackHolder() = default;
  explicit CIsoTrackHolder(CVorxIsoTrack* track) { Attach(track); }

  // `track` has the layout of the caller's interface version, or is null.
  void Attach(CVorxIsoTrack* track);
  CVorxIsoTrack* Get() const { return track_; }
  void Release();

 private:
  CVorxIsoTrack* track_ = nullptr;
  VorxPtr<CVorxIsoTrack> proxy_;
};

}  // namespace vorx
