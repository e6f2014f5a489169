/*
 * Derives the descriptors of a Video CD or Super Video CD from the disc's description.
 * DescribeDisc() walks the videos once and adds each one's entry points, playing time and search
 * points to the tables. The content generator calls it before placement, for the sizes, and again
 * when a descriptor is written. This works because the number of search points depends on times
 * and not on where a track starts.
 */
#include "disc_layout.h"

#include <algorithm>

#include "formats/cd/address.h"

namespace vorx::vcd_engine {
namespace {

constexpr uint32_t kPalFrameHeights[] = {288, 576};
constexpr char kReplacement = '_';
constexpr char16_t kLastAscii = 0x7E;

bool IsPal(IVideoItem& video) {
  // Only these exact heights count as PAL.
  return std::ranges::find(kPalFrameHeights, video.GetHeight()) != std::end(kPalFrameHeights);
}

// The track's entry points: its first picture, then those that the item names.
void AddEntries(IVideoItem& video, uint8_t track, int32_t start,
                std::vector<vcd::EntriesDescriptor::Entry>& entries) {
  // A video without pictures still gets an entry, right behind the front margin.
  const uint32_t first = video.GetIFrameCount() > 0 ? video.GetIFrameSector(0) : 0;
  entries.push_back({track, start + static_cast<int32_t>(kFrontMargin + first)});
  for (uint32_t i = 0; i < video.GetEntryPointCount(); ++i) {
    const int32_t sector = video.GetEntryPointSector(i);
    // A negative sector ends the list.
    if (sector < 0) break;
    const int32_t block = start + sector;
    // Keeps the blocks of a track strictly ascending, so duplicates and points at or before the
    // first picture are left out.
    if (block > entries.back().block) entries.push_back({track, block});
  }
}

// For each half second of the track, the last picture that begins at or before it.
void AddSearchPoints(IVideoItem& video, int32_t start, std::vector<int32_t>& blocks) {
  const uint32_t count = video.GetIFrameCount();
  if (count == 0) return;
  const uint32_t first_time = video.GetIFrameTime(0);
  const uint32_t playing = video.GetPlayingTime();
  // Never moves back, so the pictures must come in order of time.
  uint32_t picture = 0;
  // Half a second is 37.5 frames: each point's time is rounded down on its own, so none drifts.
  for (uint64_t k = 0, t = 0; t < playing; ++k, t = k * cd::kFramesPerSecond / 2) {
    while (picture + 1 < count && video.GetIFrameTime(picture + 1) - first_time <= t) ++picture;
    // Times run 0, 37, 75, 112. A track of 100 frames with pictures at 0, 40 and 80 gets three
    // points, which name the first, first and second picture.
    blocks.push_back(start + static_cast<int32_t>(kFrontMargin + video.GetIFrameSector(picture)));
  }
}

}  // namespace

uint8_t VideoTrackNumber(int32_t index) { return static_cast<uint8_t>(index + kFirstVideoTrack); }

// Null gives an empty text, and a long one is cut at kAlbumSize. Each UTF-16 unit is replaced on
// its own, so a surrogate pair becomes two underscores.
std::string AlbumText(const char16_t* album) {
  std::string text;
  for (; album && *album && text.size() < vcd::InfoDescriptor::kAlbumSize; ++album) {
    text.push_back(*album <= kLastAscii && *album >= u' ' ? static_cast<char>(*album)
                                                          : kReplacement);
  }
  return text;
}

std::optional<DiscDescriptors> DescribeDisc(IVCDMediaDescription& disc, Placement placement) {
  const vcd::DiscKind kind =
      disc.IsSuperVideoCD() ? vcd::DiscKind::SuperVideoCd : vcd::DiscKind::VideoCd;
  DiscDescriptors out;
  out.info.kind = kind;
  out.info.album = AlbumText(disc.GetAlbumId());
  out.info.volume_count = static_cast<uint16_t>(disc.GetVolumeCount());
  out.info.volume_number = static_cast<uint16_t>(disc.GetVolumeNumber());
  out.entries.kind = kind;
  out.entries.super_video_cd_id = disc.IsSuperVideoCD() && disc.GetSvcdEntriesIdSvd();
  const int32_t count = disc.GetVideoCount();
  for (int32_t i = 0; i < count; ++i) {
    IVideoItem* video = disc.GetVideo(i);
    if (!video) continue;
    int32_t start = video->GetEngineValue();
    if (start == kUnplaced) {
      // One unplaced video is enough to give up, as its blocks would be wrong.
      if (placement == Placement::Required) return std::nullopt;
      start = 0;
    }
    out.info.SetPal(static_cast<uint32_t>(i), IsPal(*video));
    AddEntries(*video, VideoTrackNumber(i), start, out.entries.entries);
    out.tracks.tracks.push_back({video->GetPlayingTime(), video->GetContentByte()});
    // The search points and the scan information name the same pictures.
    vcd::ScanDescriptor::Track& scanned = out.scan.tracks.emplace_back(
        vcd::ScanDescriptor::Track{VideoTrackNumber(i), video->GetPlayingTime(), {}});
    AddSearchPoints(*video, start, scanned.blocks);
    // The search table joins the points of all tracks, while the scan table keeps them by track.
    out.search.blocks.insert(out.search.blocks.end(), scanned.blocks.begin(), scanned.blocks.end());
  }
  return out;
}

}  // namespace vorx::vcd_engine
