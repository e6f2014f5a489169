#include "modules/mmc/medium/audio_order.h"

#include "formats/cd/sector_codec.h"
#include "modules/mmc/protocol/actions.h"

namespace vorx::mmc {
namespace {

constexpr uint32_t kProbeBlocks = 8;  // a ninth of a second
constexpr size_t kMostProbedTracks = 3;

struct Span {
  int32_t start;
  int32_t blocks;
};

std::vector<Span> AudioTracks(Device& device) {
  constexpr size_t kTocSize = 804;
  const Toc toc = ReadToc(device, TocFormat::Toc, 1, false, kTocSize);
  std::vector<Span> tracks;
  for (size_t i = 0; i + 1 < toc.entries.size(); ++i) {
    const TocEntry& entry = toc.entries[i];
    const int64_t blocks = int64_t{toc.entries[i + 1].address} - entry.address;
    if (!(entry.control & kDataControl) && blocks >= kProbeBlocks)
      tracks.push_back({static_cast<int32_t>(entry.address), static_cast<int32_t>(blocks)});
  }
  return tracks;
}

}  // namespace

std::optional<bool> DetectBigEndianAudio(Device& device) {
  const std::vector<Span> tracks = AudioTracks(device);
  Bytes blocks(kProbeBlocks * cd::kRawSectorSize);
  for (size_t i = 0; i < std::min(tracks.size(), kMostProbedTracks); ++i) {
    // The middle of a track, away from the silence at its ends.
    const int32_t middle = tracks[i].start + (tracks[i].blocks - int32_t{kProbeBlocks}) / 2;
    ReadCdBlocks(device, TRM_AUDIO_NOPRE, middle, blocks);
    if (const auto big_endian = IsBigEndianAudio(blocks)) return big_endian;
  }
  return std::nullopt;
}

}  // namespace vorx::mmc
