// The files in which a Video CD (Video CD 2.0) and a Super Video CD (IEC 62107) describe their
// tracks to a player: the disc's information file (INFO.VCD, INFO.SVD) at block 150, the entry
// points (ENTRIES.VCD, ENTRIES.SVD) at block 151, and on a Super Video CD the track list
// (TRACKS.SVD), the search points (SEARCH.DAT) and the scan information (EXT/SCANDATA.DAT). Numbers
// are big-endian, times absolute and in BCD.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::vcd {

inline constexpr size_t kDescriptorSize = 2048;
inline constexpr int32_t kInfoBlock = 150;
inline constexpr int32_t kEntriesBlock = 151;

using Descriptor = std::array<uint8_t, kDescriptorSize>;

enum class DiscKind { VideoCd, SuperVideoCd };

struct InfoDescriptor {
  static constexpr size_t kAlbumSize = 16;
  static constexpr size_t kPalFlagsSize = 13;  // a bit for each of 98 tracks
  static constexpr uint8_t kOffsetMultiplier = 8;

  DiscKind kind = DiscKind::VideoCd;
  std::string album;  // at most 16 characters; stored padded with spaces
  uint16_t volume_count = 1;
  uint16_t volume_number = 1;
  std::array<uint8_t, kPalFlagsSize> pal_flags{};
  uint8_t status_flags = 0;
  uint32_t psd_size = 0;                      // of the play sequence descriptor; 0 for none
  int32_t first_segment_block = -kInfoBlock;  // none: the time 00:00:00
  uint16_t list_id_count = 0;
  uint16_t segment_count = 0;

  // Whether the `n`-th MPEG track (from 0) is PAL.
  bool IsPal(uint32_t n) const;
  void SetPal(uint32_t n, bool pal);

  // Nothing unless it names its kind and version.
  static std::optional<InfoDescriptor> Parse(ByteView bytes);
  Descriptor Write() const;
};

struct EntriesDescriptor {
  static constexpr size_t kMaxEntries = 500;

  struct Entry {
    uint8_t track = 0;  // of the CD, from 2
    int32_t block = 0;  // absolute

    bool operator==(const Entry&) const = default;
  };

  DiscKind kind = DiscKind::VideoCd;
  // A Super Video CD may identify the file as one of its own kind ("ENTRYSVD").
  bool super_video_cd_id = false;
  std::vector<Entry> entries;  // at most kMaxEntries; the rest is not written

  static std::optional<EntriesDescriptor> Parse(ByteView bytes);
  Descriptor Write() const;
};

// TRACKS.SVD: each MPEG track's playing time and content.
struct TracksDescriptor {
  static constexpr size_t kMaxTracks = 98;

  struct Track {
    uint32_t playing_frames = 0;  // CD frames, stored as a BCD time
    uint8_t content = 0;

    bool operator==(const Track&) const = default;
  };
  std::vector<Track> tracks;

  static std::optional<TracksDescriptor> Parse(ByteView bytes);
  Descriptor Write() const;
};

// SEARCH.DAT: where a player finds the picture nearest to each half second of the disc.
struct SearchDescriptor {
  static constexpr size_t kHeaderSize = 13;
  static constexpr size_t kPointSize = 3;
  static constexpr uint8_t kHalfSecond = 1;
  static constexpr size_t kMaxPoints = 0xFFFF;

  uint8_t interval = kHalfSecond;
  std::vector<int32_t> blocks;  // absolute; the points past kMaxPoints are not written

  uint64_t Size() const { return kHeaderSize + kPointSize * std::min(blocks.size(), kMaxPoints); }
  static std::optional<SearchDescriptor> Parse(ByteView bytes);
  std::vector<uint8_t> Write() const;  // padded to whole blocks of 2048 bytes
};

// EXT/SCANDATA.DAT: each MPEG track's cumulative playing time and, for each half second of it,
// where a player that scans forward or backward finds a picture. The points of the tracks follow
// each other in one table, into which the file gives each track's byte offset.
struct ScanDescriptor {
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kTimeSize = 3;
  static constexpr size_t kTrackOffsetSize = 3;  // the CD track, then a 16-bit offset
  static constexpr size_t kMaxTracks = 98;
  // As many as the tracks' 16-bit byte offsets can reach.
  static constexpr size_t kMaxPoints = (0xFFFF - kTrackOffsetSize * kMaxTracks) / kTimeSize;

  struct Track {
    uint8_t number = 0;           // of the CD, from 2
    uint32_t playing_frames = 0;  // CD frames of this track alone
    std::vector<int32_t> blocks;  // absolute

    bool operator==(const Track&) const = default;
  };
  // At most kMaxTracks; points past kMaxPoints in all are not written.
  std::vector<Track> tracks;

  bool operator==(const ScanDescriptor&) const = default;
  uint64_t Size() const;
  // The playing time of each track is read back from the cumulative times.
  static std::optional<ScanDescriptor> Parse(ByteView bytes);
  std::vector<uint8_t> Write() const;  // padded to whole blocks of 2048 bytes
};

}  // namespace vorx::vcd
