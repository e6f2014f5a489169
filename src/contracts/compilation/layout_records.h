// The records that describe a disc's layout, the same in memory and in the engine's image files.
// Their numbers are big-endian, so they are copied byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "contracts/drive/track_info.h"
#include "foundation/bytes/byte_view.h"

namespace vorx {

template <typename T>
class BigEndian {
 public:
  constexpr BigEndian(T value = 0) { WriteBigEndian<sizeof(T)>(bytes_.data(), value); }
  constexpr operator T() const {
    return static_cast<T>(ReadBigEndian<std::make_unsigned_t<T>>(bytes_.data()));
  }

 private:
  std::array<uint8_t, sizeof(T)> bytes_{};
};

// A session that is written disc-at-once.
struct DaoInfoRecord {
  static constexpr size_t kHeaderSize = 22;
  static constexpr size_t kMaxTracks = 156;

  struct Track {
    std::array<char, 12> isrc{};
    BigEndian<uint16_t> block_size;
    uint8_t mode = 0;  // TRACKMODE
    uint8_t configuration = 0;
    uint8_t first_index = 0;
    uint8_t last_index = 0;
    BigEndian<uint64_t> index0_position;  // in the file
    BigEndian<uint64_t> index1_position;
    BigEndian<uint64_t> end_position;
  };

  BigEndian<uint32_t> size = kHeaderSize + kMaxTracks * sizeof(Track);  // of the part in use
  std::array<char, 13> catalog_number{};
  uint8_t reserved = 0;
  DISC_TOC_TYPE toc_type = DISC_TOC_TYPE::Unknown;
  uint8_t finalized = 0;
  uint8_t first_track = 0;
  uint8_t last_track = 0;
  std::array<Track, kMaxTracks> tracks;
};
static_assert(sizeof(DaoInfoRecord) == 6574);

// From the older file form, whose positions have 32 bits. None when the body is shorter than its
// track numbers say, or names more tracks than the record holds.
std::optional<DaoInfoRecord> ConvertDaoiToDaoInfo(ByteView body);

// Copies as many bytes as the source's size field says. False, with nothing copied, when that is
// less than a header or more than either of the two holds.
bool CopySelfSizedRecord(DaoInfoRecord& target, ByteView source);

namespace recording_state {
inline constexpr uint8_t kEmptyOrReserved = 0x01;
inline constexpr uint8_t kInOpenSession = 0x02;
inline constexpr uint8_t kOpenTrack = 0x04;
}  // namespace recording_state

// One line of a cue sheet: an index of a track, or a point of the lead-in or lead-out.
struct DaoLayoutInfo {
  uint8_t control_adr = 0;
  uint8_t track_bcd = 0;  // or a point code
  uint8_t index_bcd = 0;
  uint8_t recording_state = 0;
  BigEndian<int32_t> address = -150;
  BigEndian<uint32_t> extension_size = 68;
  BigEndian<uint32_t> track_number;  // 0 when it is not given
  BigEndian<uint32_t> reserved;
  BigEndian<uint32_t> block_count;
  BigEndian<uint32_t> indexed_length;  // of a track's indexes after 0, in cue sheets built here
  std::array<uint8_t, 48> unused{};

  uint32_t GetTrackNumber() const;
  uint32_t GetIndexNumber() const;
};
static_assert(sizeof(DaoLayoutInfo) == 76);

DaoLayoutInfo InitCueRecord(uint8_t control_adr, uint32_t track, uint32_t index, int32_t address);

// A track that is written track-at-once.
struct ImageTrackRecord {
  BigEndian<uint64_t> file_offset;
  BigEndian<uint64_t> length;  // bytes
  BigEndian<uint16_t> data_mode;
  BigEndian<uint16_t> track_mode = TRM_ILLEGAL_MODE;
  BigEndian<uint32_t> start_block;
  BigEndian<uint32_t> recording_state;
  BigEndian<uint32_t> block_count;
};
static_assert(sizeof(ImageTrackRecord) == 32);

// Its older file form. The oldest has only the first 12 bytes.
struct ShortTrackRecord {
  BigEndian<uint32_t> file_offset;
  BigEndian<uint32_t> length;
  BigEndian<uint16_t> data_mode;
  BigEndian<uint16_t> track_mode = TRM_ILLEGAL_MODE;
  BigEndian<uint32_t> start_block;
  BigEndian<uint32_t> recording_state;
};
static_assert(sizeof(ShortTrackRecord) == 20);

ImageTrackRecord ConvertShortTrackRecord(const ShortTrackRecord& source);

}  // namespace vorx
