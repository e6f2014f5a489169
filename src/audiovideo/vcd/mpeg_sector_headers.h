// What a scan takes from each sector of an MPEG track: the headers that it looks for.
#pragma once

#include <cstdint>
#include <optional>

#include "audiovideo/vcd/mpeg_sector_reader.h"
#include "formats/mpeg/program_stream.h"

namespace vorx {

// What one sector holds of the headers that the scan looks for.
struct SectorHeaders {
  std::optional<mpeg::PackHeader> pack;
  std::optional<mpeg::SystemHeader> system;
  std::optional<mpeg::SequenceHeader> sequence;
  uint32_t pictures = 0;           // before the group of pictures, when there is one
  uint32_t pictures_in_group = 0;  // after it
  bool group_of_pictures = false;
  int64_t video_pts = mpeg::kNoTimeStamp;
  uint64_t first_packet = 0;  // where the first packet begins; 0 for none
};

// A sector of a kind, as the scan sees it. Only video and audio sectors are looked into; the
// audio frame header is looked for in an audio sector that holds no system header.
struct ScannedSector {
  SectorKind kind = SectorKind::End;
  SectorHeaders headers;
  std::optional<mpeg::AudioFrameHeader> audio;
};

ScannedSector ScanSector(SectorKind kind, ByteView sector);

}  // namespace vorx
