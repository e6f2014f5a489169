#include "fsaccess/blockaccess/pseudo_overwrite/open_track.h"

#include <algorithm>

namespace vorx {

void BDR_ReservedTrack::AddHole(uint64_t first, uint64_t last) {
  last = std::min(last, mark);
  if (first >= last) return;
  auto hole = holes.upper_bound(first);
  if (hole != holes.begin() && std::prev(hole)->second >= first) --hole;
  while (hole != holes.end() && hole->first <= last) {
    first = std::min(first, hole->first);
    last = std::max(last, hole->second);
    hole = holes.erase(hole);
  }
  if (last < mark) {
    holes[first] = last;
  } else {
    mark = std::max(first, next_writable);
  }
}

void BDR_ReservedTrack::SubtractFromHoles(uint64_t first, uint64_t last) {
  if (first >= last) return;
  auto hole = holes.upper_bound(first);
  if (hole != holes.begin() && std::prev(hole)->second > first) --hole;
  while (hole != holes.end() && hole->first < last) {
    const auto [hole_start, hole_end] = *hole;
    hole = holes.erase(hole);
    if (hole_start < first) holes[hole_start] = first;
    if (hole_end > last) holes[last] = hole_end;
  }
}

void BDR_ReservedTrack::AdvanceTo(uint64_t block) {
  SubtractFromHoles(start, block);
  next_writable = block;
  mark = std::max(mark, block);
}

FSResult ReadTrackRecord(CDRDriver& driver, uint32_t number, TrackAddressing addressing,
                         BDR_ReservedTrack& track) {
  mmc::TrackInformation answer;
  if (driver.ReadTrackInformation(number, addressing, answer) != DriveError::Ok)
    return FSResult::NotAvailable;
  const uint32_t found = answer.number;
  const bool matches = addressing == TrackAddressing::Number
                           ? found == number
                           : found >= number && found != mmc::kNoOpenTrack;
  if (!matches) return FSResult::Ok;

  track.number = found;
  track.start = answer.start;
  track.end = track.start + answer.size;
  if (answer.next_writable_valid) track.next_writable = answer.next_writable;
  track.mark = std::min(track.next_writable, track.end);
  return FSResult::Ok;
}

}  // namespace vorx
