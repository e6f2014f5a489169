/*
 * Finds where each sector of an MPEG file lies and reads sectors by index. Prepare() looks at the
 * first packs for a regular stride and, if there is one, computes the sector count and checks it
 * against the file. Otherwise it lists the position of every pack, or as a last resort cuts the
 * file into equal pieces. SpanOf() turns an index into a place in the file, from the table below
 * first_stride_ and by arithmetic from there on, and all reading rests on it. Attach() comes
 * first, then Prepare(): without a count, reads give End.
 */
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
// The longest header that a packet of a Video CD track has: MPEG-2's nine bytes and 255 more.
constexpr uint32_t kLongestPacketHeader = 9 + 255;
// Sectors are read in order while a track is scanned and burned: a read fetches the next ones too.
constexpr uint32_t kReadAhead = 1024 * 1024;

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

  // The parsers expect the start code, which the reader has already passed, so it is put in front
  // again. `wanted` may be at most kMaxPeek. Near the end of the input fewer bytes come, and
  // `size` tells how many count. The reader does not move, so callers skip the header themselves.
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

// The index is kept, so a reader that is already prepared can go on with another file object of
// the same content. The bytes read ahead are dropped, as they came from the old one.
bool MpegSimpleReader::Attach(PFile* file) {
  file_ = file;
  current_ = 0;
  ahead_size_ = 0;
  return true;
}

// Gives `length` bytes from `start` on out of a window that is loaded anew when they do not lie in
// it whole. `length` may be at most kReadAhead. The pointer holds until the next loading; null
// means a failed or short read.
const uint8_t* MpegSimpleReader::BytesAhead(uint64_t start, uint32_t length) {
  if (start < ahead_start_ || start + length > ahead_start_ + ahead_size_) {
    ahead_.resize(kReadAhead);
    ahead_size_ = 0;
    ahead_start_ = start;
    // Taking the later of the file's end and the request's end keeps the difference from falling
    // below zero. With 5000 bytes left in the file, just 5000 are asked for.
    const uint32_t wanted = static_cast<uint32_t>(
        std::min<uint64_t>(kReadAhead, std::max<uint64_t>(file_size_, start + length) - start));
    uint32_t read = 0;
    if (file_->Seek(SeekOrigin::Start, static_cast<int64_t>(start)) != kFileOk ||
        file_->Read(ahead_.data(), std::max(wanted, length), &read) != kFileOk) {
      return nullptr;
    }
    ahead_size_ = read;
    if (read < length) return nullptr;
  }
  return ahead_.data() + (start - ahead_start_);
}

// With a limit it finds just the first packs, from which Prepare() judges the stride; without one
// it goes through the whole file and keeps the I-frame list. False means an abort or an MPEG-1
// packet too long for a sector.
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
      // A single end code, as between joined streams, is passed over. Two in a row end the scan,
      // and so does the end of the file, where the reader repeats the code.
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
          // With a first distance of 2324, a pack at 16972 after one at 10000 gets fillers at
          // 12324 and 14648 before it.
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
        // Time counts from the first video time stamp; until a later stamp has come, a group is
        // put at 0.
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
      const HeaderBytes header(reader, code, kLongestPacketHeader - mpeg::kStartCodeSize);
      const auto packet = mpeg::PacketHeader::Parse(header.view(), mpeg2);
      if (!packet) continue;
      if (!mpeg2 && packet->length > kLongestMpeg1Payload) return false;
      if (code == mpeg::kFirstAudioStream) {
        // An audio payload is jumped over, since its bytes could look like start codes. Of a video
        // packet only the header is skipped, because the sequence, group and picture codes wanted
        // here lie in the payload.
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
  // Fillers can carry the table past the limit.
  if (limit && positions_.size() > *limit) positions_.resize(*limit);
  return true;
}

// Looks for the first pack from which all further steps are equal; irregular packs before it stay
// in the table. It needs kStridePacks positions. False means a step too long for a plain file.
// When no candidate holds, it returns true with first_stride_ at kStrideCandidates, and Prepare()
// then indexes every pack.
bool MpegSimpleReader::FindStride() {
  for (uint32_t k = 0; k < kStrideCandidates; ++k) {
    const uint64_t step = positions_[k + 1] - positions_[k];
    if (step <= kLongestSectorStep) {
      data_length_ = static_cast<uint32_t>(step);
      gap_ = 0;
    } else if (is_riff_) {
      data_length_ = kVideoSectorDataSize;
      // A step of 2352 bytes gives 2324 of data and a gap of 28.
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

// Computes the count from the file size, then takes off empty sectors at the end. NotTrusted sends
// Prepare() on to the index of every pack, while Failed makes it give up.
MpegSimpleReader::IndexResult MpegSimpleReader::CountByStride(VideoScanProgress* progress) {
  if (data_length_ <= kShortestTrustedDataLength) return IndexResult::NotTrusted;
  const uint64_t step = uint64_t{data_length_} + gap_;
  const uint64_t rest = file_size_ - positions_[first_stride_];
  // The last sector may lack the gap behind it: with a step of 2352, a rest of 25844 is ten steps
  // and 2324 bytes, which makes 11 sectors.
  const uint64_t count64 = rest / step + first_stride_ + (rest % step >= data_length_ ? 1 : 0);
  if (count64 > UINT32_MAX) return IndexResult::NotTrusted;
  const auto count = static_cast<uint32_t>(count64);
  // ReadSectorAt() refuses an index from count_ on, so the estimate has to be in place before the
  // search.
  count_ = count;
  if (progress) progress->SetTotal(count);
  std::vector<uint8_t> sector(kVideoSectorDataSize);
  uint32_t lo = kStridePacks - 1;
  for (bool searching = true; searching;) {
    uint32_t hi = count;
    // lo starts at the last pack of the first scan. It moves up to sectors with content, and hi
    // moves down to empty or unreadable ones. Other bytes show that the stride has lost the packs.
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
    // The halving takes for granted that empty sectors lie only at the end. This pass checks it:
    // when a pack turns up behind lo, the search starts again from there.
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
  // SpanOf() subtracts neighbouring entries, so the last pack needs an end behind it: one sector
  // length on, or the end of the file if that comes first.
  positions_.push_back(std::min(positions_.back() + kVideoSectorDataSize, file_size_));
  return true;
}

// Cuts the file from byte 0 on without regard to packs. repaired_ is set because such sectors need
// not begin with a pack.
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
  // After the fallback the reader has a count and can be read, yet the answer is still false.
  if (!indexed && !IsAborted(progress)) FallBack();
  return indexed;
}

SectorKind MpegSimpleReader::ReadSector(uint8_t* sector) {
  return ReadSectorAt(current_++, sector);
}

// `index` must be below the count. With first_stride_ 2, the third pack at 4096 and a step of
// 2324, sector 5 starts at 4096 + 3 * 2324 = 11068.
MpegSimpleReader::Span MpegSimpleReader::SpanOf(uint32_t index) const {
  if (index < first_stride_) return {positions_[index], positions_[index + 1] - positions_[index]};
  return {positions_[first_stride_] + uint64_t{index - first_stride_} * (data_length_ + gap_),
          data_length_};
}

// Does not use or move current_, so CountByStride() can probe sectors in any order. A sector of
// 2048 bytes is filled up with 276 zeros; one longer than kVideoSectorDataSize gives End.
SectorKind MpegSimpleReader::ReadSectorAt(uint32_t index, uint8_t* sector) {
  if (!file_ || !count_ || index >= *count_) return SectorKind::End;
  const Span span = SpanOf(index);
  if (span.length > kVideoSectorDataSize) return SectorKind::End;
  const uint8_t* bytes = BytesAhead(span.start, static_cast<uint32_t>(span.length));
  if (!bytes) return SectorKind::End;
  std::memcpy(sector, bytes, span.length);
  std::memset(sector + span.length, 0, kVideoSectorDataSize - span.length);
  return KindOf(sector);
}

SectorKind MpegSimpleReader::ViewSector(uint8_t* buffer, ByteView* sector) {
  const uint8_t* bytes = nullptr;
  if (file_ && count_ && current_ < *count_) {
    const Span span = SpanOf(current_);
    // A shorter sector is filled up with zeros, which needs a copy.
    if (span.length == kVideoSectorDataSize) bytes = BytesAhead(span.start, kVideoSectorDataSize);
  }
  if (!bytes) return MpegSectorReader::ViewSector(buffer, sector);
  // Only this path has to count the sector, as the base version goes through ReadSector(), which
  // moves current_ itself.
  ++current_;
  *sector = ByteView(bytes, kVideoSectorDataSize);
  return KindOf(bytes);
}

// Puts sector i at `offset` in slot i. Sectors without gaps are first read in one piece; whatever
// that did not deliver is read singly. From the first End on, all kinds are End.
void MpegSimpleReader::ReadSectors(uint8_t* slots, uint32_t count, size_t slot_size, size_t offset,
                                   SectorKind* kinds) {
  uint32_t done = gap_ == 0 ? ReadAdjacentSectors(slots, count, slot_size, offset, kinds) : 0;
  for (; done < count; ++done) {
    kinds[done] = ReadSector(slots + done * slot_size + offset);
    if (kinds[done] == SectorKind::End) break;
  }
  std::fill(kinds + std::min(done, count), kinds + count, SectorKind::End);
}

uint32_t MpegSimpleReader::ReadAdjacentSectors(uint8_t* slots, uint32_t count, size_t slot_size,
                                               size_t offset, SectorKind* kinds) {
  if (!file_ || current_ >= count_.value_or(0)) return 0;
  const uint32_t done =
      ReadRunOf(*file_, current_, count, slots, slot_size, offset, kinds, streams_);
  // Moves on by the sectors delivered, so that ReadSectors() goes on singly with the next one.
  current_ += done;
  return done;
}

// Reads a run in one call and spreads it over the slots. It needs a gap of 0, a count and `first`
// below it, and `offset` plus a sector must fit a slot. It changes nothing in the reader: the file
// and the streams are the caller's, which lets several threads use it at once.
uint32_t MpegSimpleReader::ReadRunOf(PFile& file, uint32_t first, uint32_t count, uint8_t* slots,
                                     size_t slot_size, size_t offset, SectorKind* kinds,
                                     StreamsSeen& streams) const {
  // Each sector of the run is whole and no longer than a sector, so the run fits behind the
  // slots' first bytes and every sector moves to the front, never onto one still to move.
  uint32_t run = 0;
  const uint32_t limit = std::min(count, *count_ - first);
  while (run < limit && SpanOf(first + run).length <= kVideoSectorDataSize) ++run;
  if (run == 0) return 0;
  const uint64_t start = SpanOf(first).start;
  const Span last = SpanOf(first + run - 1);
  const auto bytes = static_cast<uint32_t>(last.start + last.length - start);
  // Three full sectors in slots of 2352 bytes are 6972 bytes in 7056, so they are read to byte 84
  // on. Moving must go from the first sector to the last.
  uint8_t* const piece = slots + run * slot_size - bytes;
  uint32_t read = 0;
  if (file.Seek(SeekOrigin::Start, static_cast<int64_t>(start)) != kFileOk ||
      file.Read(piece, bytes, &read) != kFileOk) {
    read = 0;
  }
  uint32_t done = 0;
  for (; done < run; ++done) {
    const Span span = SpanOf(first + done);
    const uint64_t from = span.start - start;
    // A sector that the read did not bring in whole ends the run and is not counted.
    if (from + span.length > read) break;
    uint8_t* const sector = slots + done * slot_size + offset;
    std::memmove(sector, piece + from, span.length);
    std::memset(sector + span.length, 0, kVideoSectorDataSize - span.length);
    kinds[done] = Classify(sector, streams);
  }
  return done;
}

void MpegSimpleReader::NoteStreams(const StreamsSeen& streams) { streams_.Add(streams); }

std::unique_ptr<PFile> MpegSimpleReader::OpenAnotherFile() const {
  // With gaps between them, sectors are read one at a time through the read-ahead buffer.
  return file_ && count_ && gap_ == 0 ? file_->Clone() : nullptr;
}

// Uses the sectors themselves as slots, with no offset. A `first` at or past the count gives End
// for the whole run.
void MpegSimpleReader::ReadRun(PFile& file, uint32_t first, uint32_t count, uint8_t* sectors,
                               SectorKind* kinds, StreamsSeen& streams) const {
  const uint32_t done =
      first < count_.value_or(0)
          ? ReadRunOf(file, first, count, sectors, kVideoSectorDataSize, 0, kinds, streams)
          : 0;
  std::fill(kinds + done, kinds + count, SectorKind::End);
}

// Judges a sector by the first start code behind its pack header, after any stuffing bytes. A
// sector without a pack, or with something else there, is None. Streams found are noted in
// `streams`, which may be the reader's own or that of a single run.
SectorKind MpegSimpleReader::Classify(const uint8_t* sector, StreamsSeen& streams) {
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
      // An MPEG-1 system header tells the kind by the first stream that it lists.
      if (system->stream_ids[0] == mpeg::kFirstVideoStream) return SectorKind::Video;
      if (system->stream_ids[0] == mpeg::kFirstAudioStream) return SectorKind::Audio;
      return SectorKind::None;
    }
    case mpeg::kFirstAudioStream:
    case mpeg::kFirstAudioStream + 1:
    case mpeg::kFirstAudioStream + 2:
      // Maps the three audio codes to three successive MpegStream values: the second code gives
      // Audio + 1.
      streams.Set(static_cast<MpegStream>(static_cast<uint32_t>(MpegStream::Audio) + code -
                                          mpeg::kFirstAudioStream));
      return SectorKind::Audio;
    case mpeg::kFirstVideoStream: streams.Set(MpegStream::Video); return SectorKind::Video;
    case mpeg::kPrivateStream1: {
      const auto packet = mpeg::PacketHeader::Parse(rest, pack->mpeg2);
      if (!packet || !rest.Contains(packet->payload_offset, 1)) return SectorKind::None;
      const uint8_t sub_stream = rest.U8(packet->payload_offset);
      // The first payload byte names the sub-stream. A matching one is noted, but the sector stays
      // None, so a scan does not look into it.
      if (sub_stream >= mpeg::kFirstAudioStream && sub_stream <= mpeg::kFirstAudioStream + 2) {
        streams.Set(static_cast<MpegStream>(static_cast<uint32_t>(MpegStream::PrivateAudio) +
                                            sub_stream - mpeg::kFirstAudioStream));
      }
      return SectorKind::None;
    }
    default: return SectorKind::None;
  }
}

}  // namespace vorx
