/*
 * Finds the byte order of a drive's audio by reading a little music and judging the samples. Once
 * a disc gives a verdict, IsSwapped() keeps it and asks the drive no more; until then each call
 * reads the table of contents and probes only if the track starts differ from those of the last
 * undecided disc.
 */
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

std::vector<Span> AudioTracks(const Toc& toc) {
  std::vector<Span> tracks;
  // The last entry only marks where the track before it ends.
  for (size_t i = 0; i + 1 < toc.entries.size(); ++i) {
    const TocEntry& entry = toc.entries[i];
    const int64_t blocks = int64_t{toc.entries[i + 1].address} - entry.address;
    if (!(entry.control & kDataControl) && blocks >= kProbeBlocks)
      tracks.push_back({static_cast<int32_t>(entry.address), static_cast<int32_t>(blocks)});
  }
  return tracks;
}

std::optional<bool> Probe(Device& device, const Toc& toc) {
  const std::vector<Span> tracks = AudioTracks(toc);
  Bytes blocks(kProbeBlocks * cd::kRawSectorSize);
  for (size_t i = 0; i < std::min(tracks.size(), kMostProbedTracks); ++i) {
    // The middle of a track, away from the silence at its ends.
    const int32_t middle = tracks[i].start + (tracks[i].blocks - int32_t{kProbeBlocks}) / 2;
    // A track of 108 blocks at 1000 is read from 1000 + (108 - 8) / 2 = 1050.
    ReadCdBlocks(device, TRM_AUDIO_NOPRE, middle, blocks);
    if (const auto big_endian = IsBigEndianAudio(blocks)) return big_endian;
  }
  return std::nullopt;
}

}  // namespace

bool AudioOrder::IsSwapped(Device& device) {
  constexpr size_t kTocSize = 804;
  if (big_endian_) return *big_endian_;
  const Toc toc = ReadToc(device, TocFormat::Toc, 1, false, kTocSize);
  std::vector<uint32_t> starts;
  for (const TocEntry& entry : toc.entries) starts.push_back(entry.address);
  // False here is a default, not a verdict, so `big_endian_` stays unset.
  if (starts == silent_disc_) return false;
  big_endian_ = Probe(device, toc);
  if (!big_endian_) silent_disc_ = std::move(starts);
  return big_endian_.value_or(false);
}

}  // namespace vorx::mmc
