/*
 * Collects the headers of one sector in a single walk over its start codes. The walk does not
 * follow packet lengths, so it also finds the sequence, group and picture codes inside a video
 * packet's payload. ScanSector() runs it for video and audio sectors, then uses the position of
 * the first packet to look for an audio frame header.
 */
#include "audiovideo/vcd/mpeg_sector_headers.h"

namespace vorx {
namespace {

bool IsVideoStream(uint8_t code) {
  return code >= mpeg::kFirstVideoStream && code <= mpeg::kLastVideoStream;
}
bool IsAudioStream(uint8_t code) {
  return code >= mpeg::kFirstAudioStream && code < mpeg::kFirstAudioStream + 3;
}

SectorHeaders ParseSectorHeaders(ByteView sector) {
  SectorHeaders headers;
  for (uint64_t next = 0;;) {
    const std::optional<uint64_t> found = mpeg::FindStartCodePrefix(sector, next);
    if (!found || !sector.Contains(*found, mpeg::kStartCodeSize)) break;
    const uint64_t at = *found;
    next = at + mpeg::kStartCodeSize;
    const uint8_t code = sector.U8(at + 3);
    const ByteView rest = sector.Sub(at);
    // The layout of a packet's header depends on the version in the pack header, which the walk
    // has met before the packet.
    const bool mpeg2 = headers.pack && headers.pack->mpeg2;
    if (code == mpeg::kPack && !headers.pack) {
      headers.pack = mpeg::PackHeader::Parse(rest);
    } else if (code == mpeg::kSystemHeader && !headers.system) {
      headers.system = mpeg::SystemHeader::Parse(rest);
    } else if (code == mpeg::kSequenceHeader && !headers.sequence) {
      headers.sequence = mpeg::SequenceHeader::Parse(rest);
    } else if (code == mpeg::kPicture) {
      // The group header splits the count: two pictures, a group header and one more picture give
      // 2 and 1.
      ++(headers.group_of_pictures ? headers.pictures_in_group : headers.pictures);
    } else if (code == mpeg::kGroupOfPictures) {
      headers.group_of_pictures = true;
    } else if (IsVideoStream(code) || IsAudioStream(code)) {
      if (headers.first_packet == 0) headers.first_packet = at;
      // A packet may carry no time stamp, so the search stays open until one does.
      if (IsVideoStream(code) && headers.video_pts == mpeg::kNoTimeStamp) {
        const auto packet = mpeg::PacketHeader::Parse(rest, mpeg2);
        if (packet) headers.video_pts = packet->pts;
      }
    }
  }
  return headers;
}

// The audio frame header at the start of the sector's first packet's payload, or after it.
std::optional<mpeg::AudioFrameHeader> FindAudioFrameHeader(ByteView sector,
                                                           const SectorHeaders& headers) {
  if (headers.first_packet == 0) return std::nullopt;
  const bool mpeg2 = headers.pack && headers.pack->mpeg2;
  const auto packet = mpeg::PacketHeader::Parse(sector.Sub(headers.first_packet), mpeg2);
  if (!packet) return std::nullopt;
  // The search starts at the payload, so that header bytes are not taken for an audio frame.
  return mpeg::AudioFrameHeader::Find(sector, headers.first_packet + packet->payload_offset);
}

}  // namespace

ScannedSector ScanSector(SectorKind kind, ByteView sector) {
  ScannedSector scanned{.kind = kind};
  if (kind != SectorKind::Video && kind != SectorKind::Audio) return scanned;
  scanned.headers = ParseSectorHeaders(sector);
  if (kind == SectorKind::Audio && !scanned.headers.system) {
    scanned.audio = FindAudioFrameHeader(sector, scanned.headers);
  }
  return scanned;
}

}  // namespace vorx
