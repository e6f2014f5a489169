#include "fsaccess/blockaccess/pseudo_overwrite/open_track.h"

#include <algorithm>
#include <array>

#include "foundation/bytes/byte_view.h"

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
  // MMC's track information block.
  enum : size_t {
    kNumberLow = 2,
    kValidity = 7,
    kStart = 8,
    kNextWritable = 12,
    kSize = 24,
    kNumberHigh = 32,
    kLength = 36,
  };
  constexpr uint8_t kNextWritableIsValid = 0x01;
  constexpr uint32_t kNoOpenTrack = 0xFFFF;

  std::array<uint8_t, kLength> answer;
  if (driver.ReadTrackInformation(number, addressing, answer) != DriveError::Ok)
    return FSResult::NotAvailable;
  const ByteView view(answer);
  const uint32_t found = view.U8(kNumberHigh) << 8 | view.U8(kNumberLow);
  const bool matches = addressing == TrackAddressing::Number
                           ? found == number
                           : found >= number && found != kNoOpenTrack;
  if (!matches) return FSResult::Ok;

  track.number = found;
  track.start = view.Be32(kStart);
  track.end = track.start + view.Be32(kSize);
  if (view.U8(kValidity) & kNextWritableIsValid) track.next_writable = view.Be32(kNextWritable);
  track.mark = std::min(track.next_writable, track.end);
  return FSResult::Ok;
}

}  // namespace vorx
