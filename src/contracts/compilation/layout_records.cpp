#include "contracts/compilation/layout_records.h"

#include <algorithm>
#include <cstring>

#include "formats/cd/address.h"

namespace vorx {
namespace {

constexpr size_t kShortEntrySize = 30;
constexpr size_t kPositionsOffset = offsetof(DaoInfoRecord::Track, index0_position);

constexpr uint32_t kLeadOutTrack = 0xAA;
constexpr uint32_t kPointCodes[] = {0xA0, 0xA1, 0xA2, kLeadOutTrack, 0xB0, 0xC0, 0xC1};
constexpr uint32_t kLargestBcd = 99;

uint8_t ToTrackByte(uint32_t track) {
  if (std::ranges::count(kPointCodes, track) > 0) return static_cast<uint8_t>(track);
  return cd::ToBcd(
      static_cast<int>(track > kLargestBcd && track < kLeadOutTrack ? kLargestBcd : track));
}

template <typename Record>
void CopyInto(Record& record, ByteView bytes) {
  std::memcpy(static_cast<void*>(&record), bytes.data(), bytes.size());
}

}  // namespace

std::optional<DaoInfoRecord> ConvertDaoiToDaoInfo(ByteView body) {
  constexpr size_t kHeaderSize = DaoInfoRecord::kHeaderSize;
  if (!body.Contains(0, kHeaderSize)) return std::nullopt;
  DaoInfoRecord record;
  CopyInto(record, body.Sub(0, kHeaderSize));
  record.reserved = 0;

  const size_t count = std::max(record.last_track - record.first_track + 1, 0);
  if (count > DaoInfoRecord::kMaxTracks || !body.Contains(kHeaderSize, count * kShortEntrySize)) {
    return std::nullopt;
  }
  record.size = static_cast<uint32_t>(kHeaderSize + count * sizeof(DaoInfoRecord::Track));
  for (size_t i = 0; i < count; ++i) {
    const ByteView entry = body.Sub(kHeaderSize + i * kShortEntrySize);
    const ByteView positions = entry.Sub(kPositionsOffset);
    DaoInfoRecord::Track& track = record.tracks[i];
    CopyInto(track, entry.Sub(0, kPositionsOffset));
    track.index0_position = positions.Be32(0);
    track.index1_position = positions.Be32(4);
    track.end_position = positions.Be32(8);
  }
  return record;
}

bool CopySelfSizedRecord(DaoInfoRecord& target, ByteView source) {
  const uint32_t size = source.Be32(0);
  if (size < DaoInfoRecord::kHeaderSize || size > sizeof target || size > source.size())
    return false;
  if (static_cast<const void*>(source.data()) != &target) CopyInto(target, source.Sub(0, size));
  return true;
}

uint32_t DaoLayoutInfo::GetTrackNumber() const {
  return track_number != 0u ? uint32_t{track_number}
                            : static_cast<uint32_t>(cd::FromBcd(track_bcd));
}

uint32_t DaoLayoutInfo::GetIndexNumber() const {
  return static_cast<uint32_t>(cd::FromBcd(index_bcd));
}

DaoLayoutInfo InitCueRecord(uint8_t control_adr, uint32_t track, uint32_t index, int32_t address) {
  return {.control_adr = control_adr,
          .track_bcd = ToTrackByte(track),
          .index_bcd = cd::ToBcd(static_cast<int>(index)),
          .address = address,
          .track_number = track};
}

ImageTrackRecord ConvertShortTrackRecord(const ShortTrackRecord& source) {
  return {.file_offset = uint32_t{source.file_offset},
          .length = uint32_t{source.length},
          .data_mode = source.data_mode,
          .track_mode = source.track_mode,
          .start_block = source.start_block,
          .recording_state = source.recording_state};
}

}  // namespace vorx
