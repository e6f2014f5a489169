/*
 * Walks the reader's sectors and gathers the stream's parameters from their headers; the picture
 * size and the audio format come from the first header that gives them. When an I-frame list has
 * to be built, the walk covers every sector, counts pictures and follows the video time stamps.
 * Otherwise it can stop once the parameters are known. What the reader learns only while reading,
 * such as repairs, is asked for after the loop.
 */
#include "audiovideo/vcd/mpeg_scanner.h"

#include <optional>
#include <vector>

#include "audiovideo/vcd/scanned_sectors.h"
#include "formats/mpeg/program_stream.h"

namespace vorx {
namespace {

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr int64_t kTimeStampsPerCdFrame = mpeg::kTimeStampRate / kCdFramesPerSecond;
constexpr float kNoFrameRate = 1e-5f;

// 50 pictures at 25 per second last two seconds, which is 150 CD frames. An unknown rate gives 0,
// which avoids a division by zero.
uint32_t FramesOf(uint32_t pictures, float frame_rate) {
  if (frame_rate <= kNoFrameRate) return 0;
  return static_cast<uint32_t>(pictures / frame_rate * kCdFramesPerSecond);
}

}  // namespace

void MpegScanner::Scan(VideoScanProgress* progress, bool full) {
  info_.iframes.Clear();
  if (const IFrameBlocks* list = reader_.GetIFrameList()) info_.iframes = *list;
  bool collecting = info_.iframes.entries.empty() && full;
  bool audio_known = false;
  bool sequence_known = false;
  bool two_streams = false;
  uint32_t pictures = 0;
  uint32_t time = 0;
  int64_t first_pts = mpeg::kNoTimeStamp;
  int64_t last_pts = 0;
  int64_t correction = 0;
  uint32_t sectors = 0;
  // A scan that collects I-frames goes through every sector.
  ScannedSectors scanned_sectors(reader_, collecting);

  for (;;) {
    const ScannedSector& scanned = scanned_sectors.Next();
    const SectorKind kind = scanned.kind;
    if (kind == SectorKind::End) break;
    ++sectors;
    if (progress) {
      progress->SetValue(sectors);
      // An abort leaves before the closing steps, so the sector count and the error flag are not
      // updated.
      if (progress->IsAborted()) return;
    }
    if (kind != SectorKind::Video && kind != SectorKind::Audio) continue;
    const SectorHeaders& headers = scanned.headers;
    if (headers.pack && headers.pack->mpeg2) info_.mpeg2 = true;

    if (kind == SectorKind::Video && collecting) {
      // These pictures stand before a group header and still belong to the previous group; the
      // count starts again below with those behind it.
      pictures += headers.pictures;
      if (headers.sequence && headers.sequence->GetRoundedFrameRate() != 0) {
        info_.frame_rate = headers.sequence->GetRoundedFrameRate();
      }
      if (headers.group_of_pictures) {
        const int64_t pts = headers.video_pts;
        if (pts != mpeg::kNoTimeStamp && first_pts == mpeg::kNoTimeStamp) first_pts = pts;
        if (pts != mpeg::kNoTimeStamp && pts >= last_pts) {
          // With MPEG's 90 kHz clock a CD frame lasts 1200 ticks, so a stamp 90000 ticks after the
          // first one gives time 75.
          time = static_cast<uint32_t>((pts + correction - first_pts) / kTimeStampsPerCdFrame);
          last_pts = pts;
        } else if (pts != mpeg::kNoTimeStamp) {
          // The clock stepped back, as where two streams were joined: the step is added to
          // every later time, so that the times keep growing.
          time += FramesOf(pictures, info_.frame_rate);
          // When the clock falls from 900000 to 90000, 810000 is added to the stamps from now on.
          correction += last_pts - pts;
          last_pts = pts;
        } else {
          time += FramesOf(pictures, info_.frame_rate);
        }
        pictures = headers.pictures_in_group;
        // The current sector is counted already, so its index from zero is one less.
        info_.iframes.entries.push_back({sectors - 1, time});
      }
    }
    if (!(info_.audio_listed && info_.video_listed) && headers.system) {
      const std::vector<uint8_t>& ids = headers.system->stream_ids;
      for (size_t i = 0; i < ids.size() && i < 2; ++i) {
        if (ids[i] == mpeg::kFirstVideoStream) info_.video_listed = true;
        if (ids[i] == mpeg::kFirstAudioStream) info_.audio_listed = true;
      }
      if (ids.size() >= 2 &&
          (ids[1] == mpeg::kFirstAudioStream || ids[1] == mpeg::kFirstVideoStream)) {
        two_streams = true;
      }
    }
    if (!sequence_known && headers.sequence) {
      const mpeg::SequenceHeader& sequence = *headers.sequence;
      info_.width = sequence.width;
      info_.height = sequence.height;
      info_.aspect_ratio_code = sequence.aspect_ratio_code;
      info_.frame_rate = sequence.GetRoundedFrameRate();
      info_.bit_rate = sequence.bit_rate * mpeg::SequenceHeader::kBitRateUnit;
      sequence_known = true;
    }
    if (kind == SectorKind::Audio && !headers.system && !audio_known) {
      if (const std::optional<mpeg::AudioFrameHeader>& audio = scanned.audio) {
        info_.sample_rate = audio->SampleRate();
        info_.channel_mode = audio->channel_mode;
        info_.layer = audio->layer;
        info_.bit28_clear = !audio->bit28;
        if (audio->version == mpeg::AudioFrameHeader::kMpeg2) info_.mpeg2 = true;
        audio_known = true;
      }
    }
    // In a full scan whose reader knows no count, the sectors read are the count, so the walk has
    // to reach the end.
    const bool counted = reader_.GetSectorCount().has_value() || !full;
    if (counted && sequence_known && audio_known && !collecting) break;
  }
  info_.system_header_flag = reader_.GetSystemHeaderFlag();
  if (collecting) info_.iframes.tail_time += FramesOf(pictures, info_.frame_rate);
  info_.sector_count = reader_.GetSectorCount().value_or(sectors);
  if (reader_.WasRepaired() || (two_streams && !info_.mpeg2)) info_.error = true;
}

}  // namespace vorx
