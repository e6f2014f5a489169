/*
 * Converts the descriptor files between their on-disc bytes and plain structures. Each Parse
 * checks the identifier and version first, then counts and times, and gives nothing on the first
 * value that fails. Each Write starts from zeroed bytes, puts the header, and cuts lists to the
 * maximum that the format can address. Blocks pass through PutTime and TimeAt in both directions,
 * and playing times use the same BCD form, shifted by the pause so that zero frames is 00:00:00.
 */
#include "formats/vcd/descriptors.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/cd/address.h"
#include "foundation/bytes/endian.h"

namespace vorx::vcd {
namespace {

constexpr size_t kIdSize = 8;
constexpr size_t kVersionAt = 8;
constexpr size_t kProfileAt = 9;
constexpr size_t kTimeSize = 3;
constexpr uint8_t kProfile = 0;

// What identifies each file, and its version, on each kind of disc.
constexpr std::string_view kVideoCdId = "VIDEO_CD";
constexpr std::string_view kSuperVideoCdId = "SUPERVCD";
constexpr std::string_view kEntriesId = "ENTRYVCD";
constexpr std::string_view kSuperEntriesId = "ENTRYSVD";
constexpr std::string_view kTracksId = "TRACKSVD";
constexpr std::string_view kSearchId = "SEARCHSV";
constexpr std::string_view kScanId = "SCAN_VCD";
constexpr uint8_t kVideoCdVersion = 2;
constexpr uint8_t kSuperVideoCdVersion = 1;

namespace info {
constexpr size_t kAlbum = 10;
constexpr size_t kVolumeCount = 26;
constexpr size_t kVolumeNumber = 28;
constexpr size_t kPalFlags = 30;
constexpr size_t kStatusFlags = 43;
constexpr size_t kPsdSize = 44;
constexpr size_t kFirstSegment = 48;
constexpr size_t kOffsetMultiplier = 51;
constexpr size_t kListIdCount = 52;
constexpr size_t kSegmentCount = 54;
}  // namespace info

namespace entries {
constexpr size_t kCount = 10;
constexpr size_t kFirst = 12;
constexpr size_t kEntrySize = 4;  // the track in BCD, then the time
}  // namespace entries

namespace tracks {
constexpr size_t kCount = 10;
constexpr size_t kTimes = 11;
}  // namespace tracks

namespace search {
constexpr size_t kCount = 10;
constexpr size_t kInterval = 12;
}  // namespace search

namespace scan {
constexpr size_t kPointCount = 10;
constexpr size_t kTrackCount = 12;
constexpr size_t kSegmentCount = 14;  // points of segment play items; this system writes none
constexpr size_t kTimes = 16;
constexpr size_t kOffsetSize = 2;
}  // namespace scan

uint8_t VersionOf(DiscKind kind) {
  return kind == DiscKind::VideoCd ? kVideoCdVersion : kSuperVideoCdVersion;
}

// Fills the field with spaces first, so a short text is padded; a longer one is cut at `size`, and
// no terminator is written.
void PutText(uint8_t* at, std::string_view text, size_t size) {
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(text.size(), size));
}

void PutTime(uint8_t* at, int32_t block) {
  const std::array<uint8_t, kTimeSize> time = cd::BlockToBcdTime(block);
  std::memcpy(at, time.data(), kTimeSize);
}

// Reading before the range check is harmless because U8 gives 0 outside the view; Contains then
// tells a real 00:00:00 from missing bytes.
std::optional<int32_t> TimeAt(ByteView bytes, uint64_t at) {
  const std::array<uint8_t, kTimeSize> time = {bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2)};
  if (!bytes.Contains(at, kTimeSize) || !cd::IsTime(time)) return std::nullopt;
  return cd::BcdTimeToBlock(time);
}

// The kind that the identifier and the version name together; nothing for another pair.
std::optional<DiscKind> KindOf(ByteView bytes, std::string_view video_cd_id,
                               std::string_view super_id) {
  // The whole 2048 bytes must be there, so callers that get a kind may read fixed fields without
  // asking again.
  if (!bytes.Contains(0, kDescriptorSize)) return std::nullopt;
  const std::string_view id = bytes.Text(0, kIdSize);
  const uint8_t version = bytes.U8(kVersionAt);
  if (id == video_cd_id && version == kVideoCdVersion) return DiscKind::VideoCd;
  if (id == super_id && version == kSuperVideoCdVersion) return DiscKind::SuperVideoCd;
  return std::nullopt;
}

void PutHeader(uint8_t* out, std::string_view id, uint8_t version) {
  PutText(out, id, kIdSize);
  out[kVersionAt] = version;
  out[kProfileAt] = kProfile;
}

// A playing time as a BCD time from 00:00:00.
void PutDuration(uint8_t* at, uint32_t frames) {
  // PutTime adds the pause to a block, so it is taken off here: 75 frames become block -75, which
  // is written as 00:01:00.
  PutTime(at, static_cast<int32_t>(frames) - cd::kPauseFrames);
}

}  // namespace

bool InfoDescriptor::IsPal(uint32_t n) const {
  // Track 10 is bit 2 of byte 1. A track past the 13 bytes reads as not PAL.
  return n / 8 < kPalFlagsSize && (pal_flags[n / 8] >> (n % 8) & 1);
}

void InfoDescriptor::SetPal(uint32_t n, bool pal) {
  // The array holds 104 bits; a number beyond them is ignored rather than written outside it.
  if (n / 8 >= kPalFlagsSize) return;
  const auto bit = static_cast<uint8_t>(1 << (n % 8));
  pal_flags[n / 8] = static_cast<uint8_t>(pal ? pal_flags[n / 8] | bit : pal_flags[n / 8] & ~bit);
}

std::optional<InfoDescriptor> InfoDescriptor::Parse(ByteView bytes) {
  const std::optional<DiscKind> kind = KindOf(bytes, kVideoCdId, kSuperVideoCdId);
  if (!kind) return std::nullopt;
  InfoDescriptor info;
  info.kind = *kind;
  std::string_view album = bytes.Text(info::kAlbum, kAlbumSize);
  // For an album of spaces alone the search gives npos, and adding 1 wraps to 0, which leaves an
  // empty text.
  album = album.substr(0, album.find_last_not_of(' ') + 1);
  info.album = std::string(album);
  info.volume_count = bytes.Be16(info::kVolumeCount);
  info.volume_number = bytes.Be16(info::kVolumeNumber);
  // This copy bypasses the checked accessors and relies on KindOf having seen a full descriptor.
  std::copy_n(bytes.data() + info::kPalFlags, kPalFlagsSize, info.pal_flags.begin());
  info.status_flags = bytes.U8(info::kStatusFlags);
  info.psd_size = bytes.Be32(info::kPsdSize);
  const std::optional<int32_t> first = TimeAt(bytes, info::kFirstSegment);
  if (!first) return std::nullopt;
  info.first_segment_block = *first;
  info.list_id_count = bytes.Be16(info::kListIdCount);
  info.segment_count = bytes.Be16(info::kSegmentCount);
  return info;
}

Descriptor InfoDescriptor::Write() const {
  Descriptor out{};
  PutHeader(out.data(), kind == DiscKind::VideoCd ? kVideoCdId : kSuperVideoCdId, VersionOf(kind));
  PutText(out.data() + info::kAlbum, album, kAlbumSize);
  WriteBigEndian16(out.data() + info::kVolumeCount, volume_count);
  WriteBigEndian16(out.data() + info::kVolumeNumber, volume_number);
  std::copy(pal_flags.begin(), pal_flags.end(), out.begin() + info::kPalFlags);
  out[info::kStatusFlags] = status_flags;
  WriteBigEndian32(out.data() + info::kPsdSize, psd_size);
  PutTime(out.data() + info::kFirstSegment, first_segment_block);
  out[info::kOffsetMultiplier] = kOffsetMultiplier;
  WriteBigEndian16(out.data() + info::kListIdCount, list_id_count);
  WriteBigEndian16(out.data() + info::kSegmentCount, segment_count);
  return out;
}

std::optional<EntriesDescriptor> EntriesDescriptor::Parse(ByteView bytes) {
  // Both kinds share this identifier, so the version alone decides: 2 is a Video CD, 1 a Super
  // Video CD.
  std::optional<DiscKind> kind = KindOf(bytes, kEntriesId, kEntriesId);
  bool super_id = false;
  // The second identifier is valid with the Super Video CD version only. It is remembered in
  // super_video_cd_id so that Write puts back the same one.
  if (!kind && bytes.Text(0, kIdSize) == kSuperEntriesId &&
      bytes.U8(kVersionAt) == kSuperVideoCdVersion && bytes.Contains(0, kDescriptorSize)) {
    kind = DiscKind::SuperVideoCd;
    super_id = true;
  }
  const uint16_t count = bytes.Be16(entries::kCount);
  // With at most 500 entries the last ends at 12 + 500 * 4 = 2012, inside the descriptor.
  if (!kind || count > kMaxEntries) return std::nullopt;
  EntriesDescriptor descriptor{.kind = *kind, .super_video_cd_id = super_id};
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t at = entries::kFirst + uint64_t{i} * entries::kEntrySize;
    const uint8_t track = bytes.U8(at);
    const std::optional<int32_t> block = TimeAt(bytes, at + 1);
    if (!cd::IsBcd(track) || !block) return std::nullopt;
    descriptor.entries.push_back({static_cast<uint8_t>(cd::FromBcd(track)), *block});
  }
  return descriptor;
}

Descriptor EntriesDescriptor::Write() const {
  Descriptor out{};
  PutHeader(out.data(), super_video_cd_id ? kSuperEntriesId : kEntriesId, VersionOf(kind));
  const size_t count = std::min(entries.size(), kMaxEntries);
  WriteBigEndian16(out.data() + entries::kCount, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    uint8_t* at = out.data() + entries::kFirst + i * entries::kEntrySize;
    // The remainder keeps the number within the two digits that a BCD byte holds.
    at[0] = cd::ToBcd(entries[i].track % 100);
    PutTime(at + 1, entries[i].block);
  }
  return out;
}

std::optional<TracksDescriptor> TracksDescriptor::Parse(ByteView bytes) {
  if (!bytes.Contains(0, kDescriptorSize) || bytes.Text(0, kIdSize) != kTracksId ||
      bytes.U8(kVersionAt) != kSuperVideoCdVersion) {
    return std::nullopt;
  }
  const uint8_t count = bytes.U8(tracks::kCount);
  if (count > kMaxTracks) return std::nullopt;
  TracksDescriptor descriptor;
  // The content bytes follow the times of all tracks, so their place depends on the count: with 3
  // tracks the times take bytes 11 to 19 and the contents start at 20.
  const uint64_t contents = tracks::kTimes + uint64_t{count} * kTimeSize;
  for (uint8_t i = 0; i < count; ++i) {
    const std::optional<int32_t> time = TimeAt(bytes, tracks::kTimes + i * kTimeSize);
    if (!time) return std::nullopt;
    // Undoes the shift made in Write; the earliest time, 00:00:00, is block -150 and gives 0
    // frames.
    descriptor.tracks.push_back(
        {static_cast<uint32_t>(*time + cd::kPauseFrames), bytes.U8(contents + i)});
  }
  return descriptor;
}

Descriptor TracksDescriptor::Write() const {
  Descriptor out{};
  PutHeader(out.data(), kTracksId, kSuperVideoCdVersion);
  // The count is settled before the contents are placed, since both the stored count and their
  // offset must describe the tracks really written.
  const size_t count = std::min(tracks.size(), kMaxTracks);
  out[tracks::kCount] = static_cast<uint8_t>(count);
  const size_t contents = tracks::kTimes + count * kTimeSize;
  for (size_t i = 0; i < count; ++i) {
    PutTime(out.data() + tracks::kTimes + i * kTimeSize,
            static_cast<int32_t>(tracks[i].playing_frames) - cd::kPauseFrames);
    out[contents + i] = tracks[i].content;
  }
  return out;
}

std::optional<SearchDescriptor> SearchDescriptor::Parse(ByteView bytes) {
  // Only the header is required at this point, as the length of this file varies with its points.
  if (!bytes.Contains(0, kHeaderSize) || bytes.Text(0, kIdSize) != kSearchId ||
      bytes.U8(kVersionAt) != kSuperVideoCdVersion) {
    return std::nullopt;
  }
  SearchDescriptor descriptor{.interval = bytes.U8(search::kInterval)};
  const uint16_t count = bytes.Be16(search::kCount);
  // Checked for all points at once, before the loop, so a false count is refused without
  // collecting any.
  if (!bytes.Contains(kHeaderSize, uint64_t{count} * kPointSize)) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    const std::optional<int32_t> block = TimeAt(bytes, kHeaderSize + uint64_t{i} * kPointSize);
    if (!block) return std::nullopt;
    descriptor.blocks.push_back(*block);
  }
  return descriptor;
}

std::vector<uint8_t> SearchDescriptor::Write() const {
  const size_t count = std::min(blocks.size(), kMaxPoints);
  const size_t size = kHeaderSize + count * kPointSize;
  // Rounds up to whole blocks: 1000 points need 13 + 3000 = 3013 bytes and get 4096. The padding
  // stays zero.
  std::vector<uint8_t> out((size + kDescriptorSize - 1) / kDescriptorSize * kDescriptorSize);
  PutHeader(out.data(), kSearchId, kSuperVideoCdVersion);
  WriteBigEndian16(out.data() + search::kCount, static_cast<uint16_t>(count));
  out[search::kInterval] = interval;
  for (size_t i = 0; i < count; ++i) PutTime(out.data() + kHeaderSize + i * kPointSize, blocks[i]);
  return out;
}

// The length before padding: header, a time and an offset entry for each track, the 2-byte offset
// of the table, then the points. One track with 120 points takes 16 + 6 + 2 + 360 = 384 bytes.
// Write derives its point count from this, so the two must change together.
uint64_t ScanDescriptor::Size() const {
  const size_t count = std::min(tracks.size(), kMaxTracks);
  size_t points = 0;
  for (size_t i = 0; i < count; ++i) points += tracks[i].blocks.size();
  return kHeaderSize + count * (kTimeSize + kTrackOffsetSize) + scan::kOffsetSize +
         kTimeSize * std::min(points, kMaxPoints);
}

std::optional<ScanDescriptor> ScanDescriptor::Parse(ByteView bytes) {
  // The offsets below assume that the track times start right after the header and that no segment
  // points are present, so a file with some is refused.
  if (!bytes.Contains(0, kHeaderSize) || bytes.Text(0, kIdSize) != kScanId ||
      bytes.U8(kVersionAt) != kSuperVideoCdVersion || bytes.Be16(scan::kSegmentCount) != 0) {
    return std::nullopt;
  }
  const uint16_t points = bytes.Be16(scan::kPointCount);
  const uint16_t count = bytes.Be16(scan::kTrackCount);
  if (count > kMaxTracks) return std::nullopt;
  // The base from which the file counts its byte offsets, just past the field that locates the
  // table. With 2 tracks it is 16 + 6 + 2 = 24.
  const uint64_t offsets = scan::kTimes + uint64_t{count} * kTimeSize + scan::kOffsetSize;
  if (!bytes.Contains(offsets - scan::kOffsetSize, scan::kOffsetSize)) return std::nullopt;
  const uint64_t table = offsets + bytes.Be16(offsets - scan::kOffsetSize);
  if (!bytes.Contains(table, uint64_t{points} * kTimeSize)) return std::nullopt;
  ScanDescriptor descriptor;
  // Stands for a cumulative time of zero, so the first track's playing time is its own stored
  // time.
  int32_t before = -cd::kPauseFrames;
  for (uint16_t i = 0; i < count; ++i) {
    const std::optional<int32_t> time = TimeAt(bytes, scan::kTimes + uint64_t{i} * kTimeSize);
    const uint64_t entry = offsets + uint64_t{i} * kTrackOffsetSize;
    // The times are running totals and may not fall, or the unsigned playing time below would
    // wrap.
    if (!time || *time < before || !bytes.Contains(entry, kTrackOffsetSize)) return std::nullopt;
    const uint64_t first = offsets + bytes.Be16(entry + 1);
    // No length is stored: a track's points end where the next track's begin, and the last track's
    // end with the table.
    const uint64_t end = i + 1 < count ? offsets + bytes.Be16(entry + kTrackOffsetSize + 1)
                                       : table + uint64_t{points} * kTimeSize;
    // Keeps each range inside the table, in order, and made of whole 3-byte points.
    if (first < table || end < first || (end - first) % kTimeSize != 0 ||
        end > table + uint64_t{points} * kTimeSize) {
      return std::nullopt;
    }
    // The number is kept as the raw byte, with no BCD conversion here or in Write, unlike the
    // track of an entry point.
    Track track{.number = bytes.U8(entry), .playing_frames = static_cast<uint32_t>(*time - before)};
    for (uint64_t at = first; at < end; at += kTimeSize) {
      const std::optional<int32_t> block = TimeAt(bytes, at);
      if (!block) return std::nullopt;
      track.blocks.push_back(*block);
    }
    before = *time;
    descriptor.tracks.push_back(std::move(track));
  }
  return descriptor;
}

std::vector<uint8_t> ScanDescriptor::Write() const {
  const size_t count = std::min(tracks.size(), kMaxTracks);
  const size_t size = Size();
  std::vector<uint8_t> out((size + kDescriptorSize - 1) / kDescriptorSize * kDescriptorSize);
  PutText(out.data(), kScanId, kIdSize);
  out[kVersionAt] = kSuperVideoCdVersion;
  // Size() has already applied the limit on points, so taking the fixed parts off it gives the
  // number to write.
  const size_t points =
      (size - kHeaderSize - count * (kTimeSize + kTrackOffsetSize) - scan::kOffsetSize) / kTimeSize;
  WriteBigEndian16(out.data() + scan::kPointCount, static_cast<uint16_t>(points));
  WriteBigEndian16(out.data() + scan::kTrackCount, static_cast<uint16_t>(count));
  const size_t offsets = scan::kTimes + count * kTimeSize + scan::kOffsetSize;
  const size_t table = offsets + count * kTrackOffsetSize;
  // The table follows the track entries directly, so this is 3 bytes for each track.
  WriteBigEndian16(out.data() + offsets - scan::kOffsetSize,
                   static_cast<uint16_t>(table - offsets));
  uint32_t playing = 0;
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    playing += tracks[i].playing_frames;
    // Stores the running total: tracks of 300 and 450 frames give 00:04:00 and 00:10:00. Parse
    // takes the differences to get them back.
    PutDuration(out.data() + scan::kTimes + i * kTimeSize, playing);
    uint8_t* entry = out.data() + offsets + i * kTrackOffsetSize;
    entry[0] = tracks[i].number;
    // With two tracks, the first of 10 points, the offsets are 6 and 36. At 98 tracks and
    // kMaxPoints the largest is 294 + 21747 * 3 = 65535, which just fits 16 bits.
    WriteBigEndian16(entry + 1, static_cast<uint16_t>(table + written * kTimeSize - offsets));
    for (const int32_t block : tracks[i].blocks) {
      // Once the limit is reached, the later tracks still get their entries, with offsets to the
      // table's end, and so read back without points.
      if (written == points) break;
      PutTime(out.data() + table + written++ * kTimeSize, block);
    }
  }
  return out;
}

}  // namespace vorx::vcd
