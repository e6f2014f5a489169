// How the tracks manager cuts the special tracks out of free space, and gives it back.
#include <optional>
#include <utility>

#include "fsaccess/blockaccess/drive/drive_block_writer.h"
#include "fsaccess/blockaccess/pseudo_overwrite/tracks_manager.h"

namespace vorx {

using enum FSResult;
using namespace bdr_track_kind;
using Manager = CVorxBAExtBDRPOWTracksManager;

namespace {

// A special track gets, or keeps, as little as a tenth of the room that it is cut from.
constexpr uint64_t kShares = 10;
constexpr uint64_t kBeyondAnyDisc = uint64_t{1} << 32;  // keeps rounding from wrapping around

struct Range {
  uint64_t size() const { return end - start; }
  void AlignStart(uint64_t alignment) { start = std::min(AlignUp(start, alignment), end); }

  uint64_t start = 0;
  uint64_t end = 0;
};

uint64_t ToWholeClusters(uint64_t blocks) {
  return AlignUp(std::min(blocks, kBeyondAnyDisc), kClusterBlocks);
}

// The smallest share of the room, from a tenth to a half, that has at least `size` blocks.
std::optional<uint64_t> FindShare(uint64_t room, uint64_t size, uint64_t allocation_size) {
  for (uint64_t shares = kShares; shares >= 2; --shares) {
    if (room / shares >= size) return AlignUp(room / shares, allocation_size);
  }
  return std::nullopt;
}

// The first special track comes from the start of the first extent that fits, the second from the
// end of the last.
std::pair<Range, Range> ChooseSpecialTracks(const std::vector<BDR_Extent>& extents,
                                            uint64_t first_size, uint64_t second_size,
                                            uint64_t allocation_size, uint64_t alignment_size) {
  Range first, second;
  for (const BDR_Extent& extent : extents) {
    Range room{extent.first_block, extent.first_block + extent.block_count};
    const auto usable = [&] { return AlignDown(room.size(), allocation_size); };
    room.AlignStart(alignment_size);
    if (first_size > 0 && first.size() == 0 && usable() >= first_size) {
      const auto share = FindShare(room.size(), first_size + 1, allocation_size);
      first = {room.start, room.start + share.value_or(usable())};
      room.start = first.end;
      room.AlignStart(alignment_size);
    }
    if (second_size > 0 && usable() >= second_size) {
      const auto share = FindShare(room.size(), second_size, allocation_size);
      second =
          share ? Range{room.end - *share, room.end} : Range{room.start, room.start + usable()};
    }
  }
  return {first, second};
}

Range GetSpareRoom(const BDR_ReservedTrack* track, uint64_t minimum, uint64_t alignment) {
  if (!track) return {};
  Range room{track->mark, track->end};
  room.AlignStart(alignment);
  return room.size() >= minimum ? room : Range();
}

// Leaves the start of the room to its track, when what remains has at least `size` blocks.
void KeepOneShare(Range& room, uint64_t size, uint64_t alignment) {
  const uint64_t given = AlignDown(room.size() / kShares * (kShares - 1), kClusterBlocks);
  const uint64_t cut = AlignDown(room.end - given, alignment);
  if (cut > room.start && room.end - cut >= size) room.start = cut;
}

}  // namespace

FSResult Manager::SetReservation(uint32_t first_number, uint32_t second_number,
                                 uint32_t allocation_size, uint16_t alignment_size,
                                 uint64_t reserve) {
  const auto is_clusters = [](uint32_t size) { return size > 0 && size % kClusterBlocks == 0; };
  if ((first_number != 0 && first_number == second_number) || !is_clusters(allocation_size) ||
      !is_clusters(alignment_size))
    return OutOfRange;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  Track* first = FindTrackByNumber(first_number);
  Track* second = FindTrackByNumber(second_number);
  if ((first_number != 0 && !first) || (second_number != 0 && !second)) return OutOfRange;

  first_special_ = first;
  second_special_ = second;
  reserve_ = ToWholeClusters(reserve);
  allocation_size_ = allocation_size;
  alignment_size_ = alignment_size;
  for (Track& track : tracks_) {
    track.kind = &track == first ? kFirstSpecial : &track == second ? kSecondSpecial : kData;
  }
  return Ok;
}

FSResult Manager::ReleaseSpecialSpace(uint64_t required, uint64_t minimum, uint32_t alignment) {
  if (required == 0) return OutOfRange;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  required = ToWholeClusters(required);
  minimum = ToWholeClusters(static_cast<int64_t>(minimum) > 0 ? minimum : 1);
  const uint64_t boundary = ToWholeClusters(std::max(alignment, 1u));

  Range first = GetSpareRoom(first_special_, minimum, boundary);
  Range second = GetSpareRoom(second_special_, minimum, boundary);
  if (first.size() + second.size() < required) return NotSupported;
  const auto needed_beside = [&](const Range& other) {
    return std::max(minimum, required - std::min(required, other.size()));
  };
  KeepOneShare(first, needed_beside(second), boundary);
  KeepOneShare(second, needed_beside(first), boundary);

  if (!writer_.recording().EmptyDriveCache()) return NotAvailable;
  FSResult result = first.size() > 0 ? ReserveTrack(kData, first.start, 0) : Ok;
  if (result == Ok && first.size() < required) result = ReserveTrack(kData, second.start, 0);
  return result != Ok ? result : RefreshOpenTracks();
}

FSResult Manager::ReserveSpecialTracks(uint64_t first_size, uint64_t second_size) {
  if (first_size == 0 && second_size == 0) return OutOfRange;
  if (const FSResult result = RefreshIfNeeded(); result != Ok) return result;
  first_size = ToWholeClusters(first_size);
  second_size = ToWholeClusters(second_size);

  Extents extents = GetFreeDataExtents(/*use_holes=*/false);
  if (extents.empty()) return NotAvailable;
  if (CountBlocks(extents) < first_size + second_size) {
    if (first_size > 0 && second_size > 0) return NotSupported;
    extents = GetFreeExtents(first_size > 0 ? second_special_ : first_special_, false);
  }
  const auto [first, second] =
      ChooseSpecialTracks(extents, first_size, second_size, allocation_size_, alignment_size_);
  if (first.size() < first_size || second.size() < second_size) return NotSupported;

  if (!writer_.recording().EmptyDriveCache()) return NotAvailable;
  FSResult result = first_size > 0 ? ReserveTrack(kFirstSpecial, first.start, first.size()) : Ok;
  if (result == Ok && second_size > 0)
    result = ReserveTrack(kSecondSpecial, second.start, second.size());
  return result != Ok ? result : RefreshOpenTracks();
}

FSResult Manager::ReserveTrack(uint32_t kind, uint64_t start, uint64_t length) {
  Track* const front = FindTrack(start);
  if (!front || start < front->mark || length > front->end - start) return OutOfRange;
  Track* const piece = start > front->start ? Split(*front, start) : front;
  if (!piece) return NotAvailable;
  Track* rest = nullptr;
  if (length > 0 && start + length < piece->end) {
    rest = Split(*piece, start + length);
    if (!rest) return NotAvailable;
  }

  for (Track** special : {&first_special_, &second_special_}) {
    if (*special == piece) *special = rest;
  }
  piece->kind = kind;
  if (kind == kFirstSpecial) first_special_ = piece;
  if (kind == kSecondSpecial) second_special_ = piece;
  return Ok;
}

Manager::Track* Manager::Split(Track& track, uint64_t block) {
  refresh_needed_ = true;  // the front may be full now
  if (const DriveError error = driver_.ReserveTrackAt(block); error != DriveError::Ok) {
    driver_.ReportError(u"BDRPOWTracksManager", __LINE__, error);
    return nullptr;
  }
  const auto later = std::next(std::ranges::find(tracks_, track.number, &Track::number));
  for (auto other = later; other != tracks_.end(); ++other) ++other->number;  // as the drive does
  Track& back = *tracks_.emplace(later);
  back.kind = track.kind;
  back.number = track.number + 1;
  back.start = back.next_writable = back.mark = block;
  back.end = std::exchange(track.end, block);
  return &back;
}

bool Manager::IsReplacedSpecialTrack(const Track& track) const {
  return (track.kind == kFirstSpecial && &track != first_special_) ||
         (track.kind == kSecondSpecial && &track != second_special_);
}

}  // namespace vorx
