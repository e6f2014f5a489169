#include "modules/mmc/recording/closing.h"

#include <algorithm>

#include "modules/mmc/protocol/actions.h"
#include "modules/mmc/recording/preparing.h"

namespace vorx::mmc {
namespace {

// Behind the lead-out or border of a session that ends with `last`, and the next lead-in.
int32_t StartAfterSession(const MediumKind& kind, const TrackState& last) {
  constexpr int32_t kCdFirstGap = 11400, kCdLaterGap = 6900, kDvdPlusGap = 2048;
  constexpr int32_t kCdShortestTrack = 300, kCdRunOut = 2;
  int32_t recorded_end = last.next_writable.value_or(last.end());
  // A CD track that a program left open gets its run-out, and its least length, when it is closed.
  if (kind.recording == Recording::Cd && last.is_open() && !last.is_blank())
    recorded_end = std::max(recorded_end, last.start + kCdShortestTrack) + kCdRunOut;
  const int32_t end = (recorded_end + kind.unit() - 1) / kind.unit() * kind.unit();
  switch (kind.recording) {
    case Recording::Cd: return end + (last.session == 1 ? kCdFirstGap : kCdLaterGap);
    case Recording::DvdMinus: return static_cast<int32_t>(NextSessionStart(last.session, end - 1));
    case Recording::DvdPlusR: return end + kDvdPlusGap;
    default: return end;
  }
}

// On these media the write parameters decide whether the disc stays open.
void CloseByParameters(Device& device, const Medium& medium, bool finalize,
                       const RecordingOptions& options) {
  const bool cd = medium.kind.is_cd();
  const bool nothing_to_close = medium.disc.last_session_empty;
  Require(!nothing_to_close || !cd, DriveError::CannotCloseSession);  // a CD needs a last session
  const TrackState first = ReadTrackInformation(device, medium.disc.first_track_of_last_session);
  SetWriteParameters(
      device, {.type = cd ? WriteParameters::Type::TrackAtOnce : WriteParameters::Type::Incremental,
               .mode = cd && first.mode2 ? TRM_DATA_MODE2_FORM1_NOSUB : TRM_DATA_MODE1,
               .underrun_protection = options.underrun_protection,
               .next_session_allowed = !finalize});
  Close(device, nothing_to_close ? CloseOperation::FinalizeDvdMinus : CloseOperation::Session);
}

}  // namespace

void CloseSession(Device& device, CloseFunction function, const RecordingOptions& options) {
  const Medium medium = ReadMedium(device);
  Require(medium.kind.recording != Recording::None, DriveError::MediumNotSupported);
  if (medium.is_overwritable()) return SettleOverwritable(device);
  const bool finalize = function != CloseFunction::Session;
  if (medium.disc.status == DiscState::Status::Finalized) return;
  if (medium.disc.last_session_empty && !finalize) return;
  Require(!medium.is_untouched(), DriveError::CannotCloseSession);

  // A program that died while it recorded may have left blocks in the cache, and until they are on
  // the disc the drive refuses to close the track. On a CD that closes the track, too.
  if (!ReadUnfinishedTracks(device, medium).empty()) Attempt([&] { SynchronizeCache(device); });
  for (const TrackState& track : ReadUnfinishedTracks(device, medium)) {
    Close(device, CloseOperation::Track, track.number);
  }
  if (medium.kind.has_write_parameters())
    return CloseByParameters(device, medium, finalize, options);
  const bool padded = medium.kind.recording == Recording::DvdPlusR &&
                      (function == CloseFunction::DiscPadded || options.pad_to_30mm);
  Close(device, !finalize ? CloseOperation::Session
                : padded  ? CloseOperation::FinalizeToMinimalRadius
                          : CloseOperation::Finalize);
}

bool HasAbandonedSession(Device& device, const Medium& medium) {
  if (!medium.is_appendable() || medium.disc.last_session_empty || medium.is_pseudo_overwrite())
    return false;
  return std::ranges::none_of(ReadUnfinishedTracks(device, medium), &TrackState::is_reserved);
}

bool IsLeftUnfinished(Device& device, const Medium& medium) {
  if (!medium.is_appendable() || medium.is_pseudo_overwrite()) return false;
  return std::ranges::any_of(ReadUnfinishedTracks(device, medium), [](const TrackState& track) {
    return track.is_reserved() && !track.is_blank() && track.free_blocks > 0;
  });
}

bool IsLeftOpen(Device& device, const Medium& medium) {
  if (!medium.is_appendable() || medium.is_pseudo_overwrite()) return false;
  return std::ranges::any_of(ReadUnfinishedTracks(device, medium), [](const TrackState& track) {
    return !track.is_reserved() && !track.is_blank();
  });
}

int32_t FindNextTrackStart(Device& device, const Medium& medium) {
  const TrackState& last = medium.last_track;
  Require(medium.is_appendable() && last.free_blocks > 0, DriveError::DiscFull);
  if (!HasAbandonedSession(device, medium)) return *last.next_writable;
  const int32_t start = StartAfterSession(
      medium.kind, last.is_invisible() ? ReadTrackInformation(device, last.number - 1) : last);
  // A DVD-R DL that is recorded sequentially has one session only.
  Require(start < last.end() && medium.kind.profile != Profile::DvdRDualLayer,
          DriveError::DiscFull);
  return start;
}

}  // namespace vorx::mmc
