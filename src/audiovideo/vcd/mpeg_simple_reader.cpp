#include "audiovideo/vcd/mpeg_simple_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "audiovideo/vcd/mpeg_byte_reader.h"
#include "formats/mpeg/program_stream.h"
#include "foundation/files/pfile.h"

namespace vorx {
namespace {

// The packs that show whether a file has a regular stride.
constexpr uint32_t kStridePacks = 20;
constexpr uint32_t kStrideCandidates = 15;
// A step of more is no sector of a plain file; in a RIFF/CDXA file it holds a raw sector's framing.
constexpr uint64_t kLongestSectorStep = kVideoSectorDataSize;
// Below this the stride is not believed: a plain file of 2048-byte packs is indexed pack by pack.
constexpr uint32_t kShortestTrustedDataLength = 2048;
// An MPEG-1 packet longer than this does not fit a sector behind its pack header.
constexpr uint32_t kLongestMpeg1Payload = 2306;
constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kTimeStampsPerCdFrame = mpeg::kTimeStampRate / kCdFramesPerSecond;
constexpr uint8_t kSystemHeaderFlagByte = 8;  // from the start code: the last rate-bound byte
constexpr uint8_t kSystemHeaderFlagBit = 0x02;
constexpr uint32_t kKiB = 1024;
constexpr std::array<char, 4> kRiffId = {'R', 'I', 'F', 'F'};
constexpr uint8_t kStuffing = 0xFF;
// Sectors are read in order while a track is scanned and burned: a read fetches the next ones too.
constexpr uint32_t kReadAhead = 256 * 1024;

bool IsAborted(VideoScanProgress* progress) { return progress && progress->IsAborted(); }

bool IsAllZero(const uint8_t* sector) {
  return std::all_of(sector, sector + kVideoSectorDataSize, [](uint8_t b) { return b == 0; });
}

bool StartsWithPack(const uint8_t* sector) {
  const ByteView view(sector, kVideoSectorDataSize);
  return mpeg::IsStartCodePrefix(view, 0) && view.U8(3) == mpeg::kPack;
}

// The bytes of the header that begins with the start code just read.
struct HeaderBytes {
  std::array<uint8_t, MpegByteReader::kMaxPeek + mpeg::kStartCodeSize> bytes{};
  size_t size = 0;

  HeaderBytes(MpegByteReader& reader, uint8_t code, uint32_t wanted) {
    bytes[2] = 1;
    bytes[3] = code;
    const ByteView rest = reader.Peek(wanted);
    std::memcpy(bytes.data() + mpeg::kStartCodeSize, rest.data(), rest.size());
    size = mpeg::kStartCodeSize + rest.size();
  }
  ByteView view() const { return ByteView(bytes.data(), size); }
};

}  // namespace

bool MpegSimpleReader::Attach(PFile* file) {
  file_ = file;
  current_ = 0;
  ahead_size_ = 0;
  return true;
}

bool MpegSimpleReader::ReadBytes(uint64_t start, uint32_t length, uint8_t* out) {
  if (start < ahead_start_ || start + length > ahead_start_ + ahead_size_) {
    ahead_.resize(kReadAhead);
    ahead_size_ = 0;
    ahead_start_ = start;
    const uint32_t wanted = static_cast<uint32_t>(
        std::min<uint64_t>(kReadAhead, std::max<uint64_t>(file_size_, start + length) - start));
    uint32_t read = 0;
    if (file_->Seek(SeekOrigin::Start, static_cast<int64_t>(start)) != kFileOk ||
        file_->Read(ahead_.data(), std::max(wanted, length), &read) != kFileOk) {
      return false;
    }
    ahead_size_ = read;
    if (read < length) return false;
  }
  std::memcpy(out, ahead_.data() + (start - ahead_start_), length);
  return true;
}

bool MpegSimpleReader::ScanPacks(std::optional<uint32_t> limit, VideoScanProgress* progress) {
  MpegByteReader reader(*file_);
  reader.Rewind();
  positions_.clear();
  iframes_.Clear();
  bool collecting = true;
  bool mpeg2 = false;
  uint64_t first_distance = 0;
  std::optional<mpeg::FrameRate> frame_rate;
  uint32_t pictures = 0;
  int64_t first_pts = mpeg::kNoTimeStamp;
  int64_t last_pts = mpeg::kNoTimeStamp;
  int end_codes = 0;
  if (progress) progress->SetTotal(limit ? *limit : file_size_ / kKiB);

  while (!limit || positions_.size() < *limit) {
    const uint8_t code = reader.NextStartCode();
    const uint64_t at = reader.StartCodePosition();
    if (code == mpeg::kEndCode) {
      if (++end_codes == 2) break;
      continue;
    }
    end_codes = 0;
    if (code == mpeg::kPack) {
      const auto pack =
          mpeg::PackHeader::Parse(HeaderBytes(reader, code, mpeg::PackHeader::kMpeg2Size).view());
      if (!pack) continue;
      mpeg2 = pack->mpeg2;
      if (!positions_.empty()) {
        const uint64_t distance = at - positions_.back();
        if (positions_.size() == 1) first_distance = distance;
        // The packs of a track that lost a few: what is missing is filled in at the first
        // distance. Each pack is at least its header apart, so the table stays within the size.
        if (first_distance > 0 && distance > first_distance && distance > kLongestSectorStep) {
          for (uint64_t filler = positions_.back() + first_distance; filler < at;
               filler += first_distance) {
            positions_.push_back(filler);
          }
        }
      }
      positions_.push_back(at);
      reader.Skip(pack->Size() - mpeg::kStartCodeSize);
      if (progress) progress->SetValue(limit ? positions_.size() : reader.Position() / kKiB);
      if (IsAborted(progress)) return false;
    } else if (code == mpeg::kSequenceHeader) {
      const auto sequence = mpeg::SequenceHeader::Parse(
          HeaderBytes(reader, code, mpeg::SequenceHeader::kSize).view());
      if (sequence && sequence->GetFrameRate()) frame_rate = sequence->GetFrameRate();
    } else if (code == mpeg::kPicture) {
      ++pictures;
    } else if (code == mpeg::kGroupOfPictures) {
      pictures = 0;
      if (collecting && !positions_.empty()) {
        const int64_t ticks = first_pts >= 0 && last_pts > first_pts ? last_pts - first_pts : 0;
        iframes_.entries.push_back({static_cast<uint32_t>(positions_.size() - 1),
                                    static_cast<uint32_t>(ticks / kTimeStampsPerCdFrame)});
      }
    } else if (code == mpeg::kSystemHeader) {
      const HeaderBytes header(reader, code, kSystemHeaderFlagByte + 1 - mpeg::kStartCodeSize);
      if (header.view().U8(kSystemHeaderFlagByte) & kSystemHeaderFlagBit) {
        system_header_flag_ = true;
      }
    } else if (code == mpeg::kFirstAudioStream || code == mpeg::kFirstVideoStream) {
      const HeaderBytes header(reader, code, MpegByteReader::kMaxPeek);
      const auto packet = mpeg::PacketHeader::Parse(header.view(), mpeg2);
      if (!packet) continue;
      if (!mpeg2 && packet->length > kLongestMpeg1Payload) return false;
      if (code == mpeg::kFirstAudioStream) {
        reader.Skip(packet->Size() - mpeg::kStartCodeSize);
        continue;
      }
      if (packet->pts != mpeg::kNoTimeStamp) {
        if (first_pts == mpeg::kNoTimeStamp) first_pts = packet->pts;
        last_pts = packet->pts;
      }
      reader.Skip(packet->payload_offset - mpeg::kStartCodeSize);
    }
  }
  const double rate = frame_rate ? frame_rate->Value() : 0;
  iframes_.tail_time +=
      static_cast<uint32_t>(pictures / (rate > 1e-5 ? rate : 1) * kCdFramesPerSecond);
  iframes_complete_ = !limit && collecting;
  if (!iframes_complete_) iframes_.Clear();
  if (limit && positions_.size() > *limit) positions_.resize(*limit);
  return true;
}

bool MpegSimpleReader::FindStride() {
  for (uint32_t k = 0; k < kStrideCandidates; ++k) {
    const uint64_t step = positions_[k + 1] - positions_[k];
    if (step <= kLongestSectorStep) {
      data_length_ = static_cast<uint32_t>(step);
      gap_ = 0;
    } else if (is_riff_) {
      data_length_ = kVideoSectorDataSize;
      gap_ = static_cast<uint32_t>(std::min<uint64_t>(step - kVideoSectorDataSize, UINT32_MAX));
    } else {
      return false;
    }
    bool regular = true;
    for (uint32_t j = k + 1; j + 1 < kStridePacks && regular; ++j) {
      regular = positions_[j + 1] - positions_[j] == uint64_t{data_length_} + gap_;
    }
    if (regular) {
      first_stride_ = k;
      return true;
    }
  }
  first_stride_ = kStrideCandidates;
  return true;
}

MpegSimpleReader::IndexResult MpegSimpleReader::CountByStride(VideoScanProgress* progress) {
  if (data_length_ <= kShortestTrustedDataLength) return IndexResult::NotTrusted;
  const uint64_t step = uint64_t{data_length_} + gap_;
  const uint64_t rest = file_size_ - positions_[first_stride_];
  const uint64_t count64 = rest / step + first_stride_ + (rest % step >= data_length_ ? 1 : 0);
  if (count64 > UINT32_MAX) return IndexResult::NotTrusted;
  const auto count = static_cast<uint32_t>(count64);
  count_ = count;
  if (progress) progress->SetTotal(count);
  std::vector<uint8_t> sector(kVideoSectorDataSize);
  uint32_t lo = kStridePacks - 1;
  for (bool searching = true; searching;) {
    uint32_t hi = count;
    while (lo + 1 < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      const SectorKind kind = ReadSectorAt(mid, sector.data());
      if (kind == SectorKind::Video || kind == SectorKind::Audio || StartsWithPack(sector.data())) {
        lo = mid;
      } else if (kind == SectorKind::End || IsAllZero(sector.data())) {
        hi = mid;
      } else {
        return IndexResult::NotTrusted;
      }
      if (progress) progress->SetValue(lo);
      if (IsAborted(progress)) return IndexResult::Failed;
    }
    searching = false;
    for (uint32_t i = lo + 1; i < count && !searching; ++i) {
      const SectorKind kind = ReadSectorAt(i, sector.data());
      if (kind == SectorKind::End) return IndexResult::Failed;
      if (StartsWithPack(sector.data())) {
        lo = i;
        searching = true;
      } else if (!IsAllZero(sector.data())) {
        return IndexResult::NotTrusted;
      }
    }
  }
  count_ = lo + 1;
  return IndexResult::Trusted;
}

bool MpegSimpleReader::IndexEveryPack(VideoScanProgress* progress) {
  if (!ScanPacks(std::nullopt, progress) || positions_.empty()) return false;
  count_ = static_cast<uint32_t>(std::min<size_t>(positions_.size(), UINT32_MAX));
  first_stride_ = *count_;
  positions_.push_back(std::min(positions_.back() + kVideoSectorDataSize, file_size_));
  return true;
}

void MpegSimpleReader::FallBack() {
  first_stride_ = 0;
  data_length_ = kVideoSectorDataSize;
  gap_ = 0;
  positions_ = {0};
  count_ = static_cast<uint32_t>((file_size_ + kVideoSectorDataSize - 1) / kVideoSectorDataSize);
  repaired_ = true;
}

bool MpegSimpleReader::Prepare(VideoScanProgress* progress) {
  count_.reset();
  current_ = 0;
  ahead_size_ = 0;
  if (!file_ || file_->GetSize(&file_size_) != kFileOk) return false;
  streams_ = {};
  bool indexed = false;
  if (ScanPacks(kStridePacks, progress) && positions_.size() >= kStridePacks) {
    std::array<char, 4> id{};
    uint32_t read = 0;
    is_riff_ = file_->Seek(SeekOrigin::Start, 0) == kFileOk &&
               file_->Read(id.data(), sizeof id, &read) == kFileOk && read == sizeof id &&
               id == kRiffId;
    if (FindStride()) {
      IndexResult result =
          first_stride_ < kStrideCandidates ? CountByStride(progress) : IndexResult::NotTrusted;
      if (result == IndexResult::Failed) {
        count_ = 0;
        return false;
      }
      indexed = result == IndexResult::Trusted || IndexEveryPack(progress);
    }
  }
  if (!indexed && !IsAborted(progress)) FallBack();
  return indexed;
}

SectorKind MpegSimpleReader::ReadSector(uint8_t* sector) {
  return ReadSectorAt(current_++, sector);
}

SectorKind MpegSimpleReader::ReadSectorAt(uint32_t index, uint8_t* sector) {
  if (!file_ || !count_ || index >= *count_) return SectorKind::End;
  uint64_t start = 0;
  uint64_t length = data_length_;
  if (index < first_stride_) {
    start = positions_[index];
    length = positions_[index + 1] - positions_[index];
  } else {
    start = positions_[first_stride_] + uint64_t{index - first_stride_} * (data_length_ + gap_);
  }
  if (length > kVideoSectorDataSize || !ReadBytes(start, static_cast<uint32_t>(length), sector)) {
    return SectorKind::End;
  }
  std::memset(sector + length, 0, kVideoSectorDataSize - length);
  return KindOf(sector);
}

SectorKind MpegSimpleReader::KindOf(const uint8_t* sector) {
  const ByteView view(sector, kVideoSectorDataSize);
  const auto pack = mpeg::PackHeader::Parse(view);
  if (!pack) return SectorKind::None;
  uint64_t at = pack->Size();
  while (at < view.size() && view.U8(at) == kStuffing) ++at;
  if (!mpeg::IsStartCodePrefix(view, at) || !view.Contains(at, mpeg::kStartCodeSize)) {
    return SectorKind::None;
  }
  const uint8_t code = view.U8(at + 3);
  const ByteView rest = view.Sub(at);
  switch (code) {
    case mpeg::kSystemHeader: {
      if (pack->mpeg2) return SectorKind::Video;
      const auto system = mpeg::SystemHeader::Parse(rest);
      if (!system || system->stream_ids.empty()) return SectorKind::None;
      if (system->stream_ids[0] == mpeg::kFirstVideoStream) return SectorKind::Video;
      if (system->stream_ids[0] == mpeg::kFirstAudioStream) return SectorKind::Audio;
      return SectorKind::None;
    }
    case mpeg::kFirstAudioStream:
    case mpeg::kFirstAudioStream + 1:
    case mpeg::kFirstAudioStream + 2:
      streams_.Set(static_cast<MpegStream>(static_cast<uint32_t>(MpegStream::Audio) + code -
                                           mpeg::kFirstAudioStream));
      return SectorKind::Audio;
    case mpeg::kFirstVideoStream: streams_.Set(MpegStream::Video); return SectorKind::Video;
    case mpeg::kPrivateStream1: {
      const auto packet = mpeg::PacketHeader::Parse(rest, pack->mpeg2);
      if (!packet || !rest.Contains(packet->payload_offset, 1)) return SectorKind::None;
      const uint8_t sub_stream = rest.U8(packet->payload_offset);
      if (sub_stream >= mpeg::kFirstAudioStream && sub_stream <= mpeg::kFirstAudioStream + 2) {
        streams_.Set(static_cast<MpegStream>(static_cast<uint32_t>(MpegStream::PrivateAudio) +
                                             sub_stream - mpeg::kFirstAudioStream));
      }
      return SectorKind::None;
    }
    default: return SectorKind::None;
  }
}

}  // namespace vorx
