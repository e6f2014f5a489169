/*
 * Bridges callers' interface versions by wrapping a track in a relay that has the expected layout
 * and forwards each call. HandOutTrack() wraps on the way out and CIsoTrackHolder on the way in,
 * both choosing by TrackAbilities().layout(); the current layout passes through without a relay.
 */
#include "compilation/tracks/track_proxies.h"

#include "compilation/tracks/caller_versions.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

// Shows a track in the layout `Shown`, relaying what every layout has. `Inner` points to the track.
template <typename Shown, typename Inner>
class BasicRelay : public VorxImplements<Shown> {
 public:
  // `Inner` decides the ownership: a VorxPtr destroys the track along with the relay, a plain
  // pointer leaves it alone.
  explicit BasicRelay(Inner track) : track_(std::move(track)) {}

  CVorxIsoIterator* CreateIterator() override { return track_->CreateIterator(); }
  const VORX_WCHAR* GetName() override { return track_->GetName(); }
  uint64_t GetSize() override { return track_->GetSize(); }
  CVorxIsoHandle* CreateHandle() override { return track_->CreateHandle(); }
  VORX_BOOL UsesJoliet() override { return track_->UsesJoliet(); }
  VORX_BOOL UsesMode2() override { return track_->UsesMode2(); }

 protected:
  Inner track_;
};

// Also relays what the current layout shares with that of 5.5.9.15.
template <typename Shown, typename Inner>
class FullRelay : public BasicRelay<Shown, Inner> {
 public:
  using BasicRelay<Shown, Inner>::BasicRelay;

  // `this->` is needed because track_ belongs to a base that depends on the template parameters.
  // Methods not relayed here, such as GetBootInfo() on a CVorxIsoTrack, keep the answer of the
  // bases.
  CVorxIsoIterator* CreateSecondIterator() override { return this->track_->CreateSecondIterator(); }
  intptr_t GetItemTag() override { return this->track_->GetItemTag(); }
  VORX_BOOL UsesRockRidge() override { return this->track_->UsesRockRidge(); }
  VORX_BOOL UsesIso9660() override { return this->track_->UsesIso9660(); }
  VORX_BOOL UsesUDF() override { return this->track_->UsesUDF(); }
  uint32_t GetFlags() override { return this->track_->GetFlags(); }
  VORX_BOOL HasSecondTree() override { return this->track_->HasSecondTree(); }
};

// The library's track for older callers.
using CVorxIsoTrackProxy5039 = BasicRelay<CVorxIsoTrack5039, VorxPtr<CVorxIsoTrack>>;
using CVorxIsoTrackProxy55915 = FullRelay<CVorxIsoTrack55915, VorxPtr<CVorxIsoTrack>>;

// Older callers' tracks for the engine.
using CVorxIsoTrack5039Proxy = BasicRelay<CVorxIsoTrack, CVorxIsoTrack5039*>;
using CVorxIsoTrack55915Proxy = FullRelay<CVorxIsoTrack, CVorxIsoTrack55915*>;

}  // namespace

CVorxIsoTrack* HandOutTrack(VorxPtr<CVorxIsoTrack> track) {
  switch (TrackAbilities().layout()) {
    case TrackLayout::Of5039:
      // The cast only satisfies the return type. Calling the result through CVorxIsoTrack would
      // use the wrong table of methods.
      return reinterpret_cast<CVorxIsoTrack*>(new CVorxIsoTrackProxy5039(std::move(track)));
    case TrackLayout::Of55915:
      return reinterpret_cast<CVorxIsoTrack*>(new CVorxIsoTrackProxy55915(std::move(track)));
    case TrackLayout::Current: break;
  }
  return track.release();
}

void CIsoTrackHolder::Attach(CVorxIsoTrack* track) {
  // Comes first so that attaching null, or attaching again, leaves nothing of the previous track.
  Release();
  if (track == nullptr) return;
  switch (TrackAbilities().layout()) {
    case TrackLayout::Of5039:
      // Undoes the disguise: the pointer is typed as current, but its object has the older layout.
      proxy_.reset(new CVorxIsoTrack5039Proxy(reinterpret_cast<CVorxIsoTrack5039*>(track)));
      break;
    case TrackLayout::Of55915:
      proxy_.reset(new CVorxIsoTrack55915Proxy(reinterpret_cast<CVorxIsoTrack55915*>(track)));
      break;
    case TrackLayout::Current: break;
  }
  // Release() emptied proxy_, so it is set here only for an older layout; otherwise Get() answers
  // the caller's own object.
  track_ = proxy_ ? proxy_.get() : track;
}

void CIsoTrackHolder::Release() {
  // track_ may point to the proxy, so the two are always cleared together.
  track_ = nullptr;
  proxy_.reset();
}

}  // namespace vorx
