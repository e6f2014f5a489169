#include "fsaccess/blockaccess/pseudo_overwrite/tracks_manager.h"

#include <array>

#include "fsaccess/blockaccess/drive/drive_block_writer.h"
#include "vorx/helpers.h"

namespace vorx {

using enum FSResult;
using Manager = CVorxBAExtBDRPOWTracksManager;

bool Manager::InitPOW(uint32_t writing_unit) {
  tracks_.clear();
  initialized_ = writing_unit == kClusterBlocks && driver_.NeedsPseudoOverwrite() &&
                 ReadOpenTracks() == Ok && !tracks_.empty();
  return initialized_;
}

FSResult Manager::ReadOpenTracks() {
  mmc::DiscInformation disc;
  if (driver_.ReadDiscInformation(disc) != DriveError::Ok) return NotAvailable;
  const uint32_t last = disc.last_track;

  for (uint32_t number = 1; number <= last;) {
    Track track;
    const FSResult result = ReadTrackRecord(driver_, number, TrackAddressing::FirstOpenFrom, track);
    if (result != Ok || track.number == 0) return result;
    number = track.number + 1;
    if (track.IsOpen()) tracks_.push_back(std::move(track));
  }
  return Ok;
}

FSResult Manager::RefreshOpenTracks() {
  refresh_needed_ = true;
  if (!writer_.recording().EmptyDriveCache()) return NotAvailable;
  FSResult result = Ok;
  for (Track& track : tracks_) {
    Track now;
    result = ReadTrackRecord(driver_, track.number, TrackAddressing::Number, now);
    if (result == Ok && now.number == 0) result = NotAvailable;
    if (result != Ok) break;
    Advance(track, std::min(now.next_writable, track.end));
  }
  RemoveClosedTracks();
  refresh_needed_ = result != Ok;
  return result;
}

void Manager::Advance(Track& track, uint64_t next_writable) {
  track.AdvanceTo(next_writable);
  // Clusters that were overtaken in the cache have become rewrites.
  while (!track.pending.empty() && track.pending.begin()->first < next_writable) {
    const uint64_t cluster = track.pending.extract(track.pending.begin()).key();
    rewritten_.Add(cluster, cluster + kClusterBlocks);
  }
}

void Manager::RemoveClosedTracks() {
  for (Track** special : {&first_special_, &second_special_}) {
    if (*special && !(*special)->IsOpen()) *special = nullptr;
  }
  tracks_.remove_if([](const Track& track) { return !track.IsOpen(); });
  if (tracks_.empty()) rewritten_.Clear();
}

Manager::Track* Manager::FindTrack(uint64_t block) {
  const auto found =
      std::ranges::find_if(tracks_, [block](const Track& track) { return track.Contains(block); });
  return found != tracks_.end() ? &*found : nullptr;
}

Manager::Track* Manager::FindTrackByNumber(uint32_t number) {
  const auto found = std::ranges::find(tracks_, number, &Track::number);
  return found != tracks_.end() ? &*found : nullptr;
}

uint32_t Manager::GetOpenTrackCount() { return RefreshIfNeeded() == Ok ? tracks_.size() : 0; }

FSResult Manager::GetOpenTrack(uint32_t number, IBDR_OpenTrack** track) {
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  Track* found = FindTrackByNumber(number);
  if (found) *track = found;
  return found ? Ok : OutOfRange;
}

uint32_t Manager::GetOpenTracks(IVorxArray<IBDR_OpenTrack*>* tracks, uint32_t kinds) {
  tracks->Clear();
  if (RefreshIfNeeded() != Ok) return 0;
  for (Track& track : tracks_) {
    if (track.kind & kinds) tracks->Append(&track);
  }
  return tracks->GetCount();
}

FSResult Manager::CloseTrack(uint32_t number) {
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  if (!FindTrackByNumber(number)) return OutOfRange;
  if (const FSResult result = writer_.Flush(); result != Ok) return result;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  Track* track = FindTrackByNumber(number);
  if (!track) return Ok;  // the flush has filled or closed it

  if (const FSResult result = Close(CloseFunction::Track, number); result != Ok) return result;
  Advance(*track, track->end);
  RemoveClosedTracks();
  return RefreshOpenTracks();
}

FSResult Manager::CloseAllTracks() {
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  if (const FSResult result = writer_.Flush(); result != Ok) return result;
  if (const FSResult result = Close(CloseFunction::Session, 0); result != Ok) return result;
  for (Track& track : tracks_) Advance(track, track.end);
  RemoveClosedTracks();
  refresh_needed_ = false;
  return Ok;
}

FSResult Manager::Close(CloseFunction function, uint32_t number) {
  const DriveError error = driver_.CloseTrackOrSession(function, number);
  if (error == DriveError::Ok) return Ok;
  driver_.ReportError(u"BDRPOWTracksManager", __LINE__, error);
  refresh_needed_ = true;  // some tracks may be closed
  return NotAvailable;
}

}  // namespace vorx
