/*
 * Builds one output sector per call from a forward walk over the input's start codes. ReadSector()
 * copies the latest pack header and hands over to CopySystemHeader() or CopyPacket() at the first
 * code that gives content; other packets are skipped by their length. To learn whether the stream
 * ends, FinishSector() has to read one start code too far; it leaves that code in pending_code_,
 * which TakeStartCode() delivers first. Prepare() must run before another pass, as the pending
 * code and the end marks of both streams carry over from sector to sector.
 */
#include "audiovideo/vcd/mpeg_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/mpeg/program_stream.h"

namespace vorx {
namespace {

constexpr uint32_t kPackBodySize = mpeg::PackHeader::kMpeg1Size - mpeg::kStartCodeSize;
// The system header keeps its fixed part: rate bound, bounds and flags, and one stream entry.
constexpr uint16_t kSystemHeaderBodySize = 9;
constexpr uint32_t kSystemHeaderFlagByte = 2;  // of the body: the last rate-bound byte
constexpr uint8_t kSystemHeaderFlagBit = 0x02;
constexpr uint32_t kAudioBoundByte = 3;  // its upper six bits
constexpr uint32_t kVideoBoundByte = 4;  // its lower five bits
constexpr uint8_t kVideoBoundMask = 0x1F;
constexpr uint8_t kBodyFill = 0xFF;
constexpr uint32_t kLengthSize = 2;
// What fits a sector behind a pack header and a packet's start code and length.
constexpr uint32_t kLongestPayload =
    kVideoSectorDataSize - mpeg::PackHeader::kMpeg1Size - mpeg::PacketHeader::kPrefixSize;
// An audio sector ends with zero bytes, as the tracks of players' discs do.
constexpr uint32_t kAudioTail = 20;
constexpr uint8_t kShortFill = 0xFF;  // where no padding packet fits before the end code
constexpr std::array<uint8_t, mpeg::kStartCodeSize> kEndCodeBytes = {0, 0, 1, mpeg::kEndCode};

bool IsPacket(uint8_t code) { return code >= mpeg::kSystemHeader; }

}  // namespace

// The bytes of the sector being built, written from its start on.
class MpegFilter::SectorWriter {
 public:
  // The sector is cleared first because some parts may stay unwritten: the room left for a missing
  // pack header and the tail of an audio sector then read as zeros.
  explicit SectorWriter(uint8_t* sector) : sector_(sector) {
    std::memset(sector_, 0, kVideoSectorDataSize);
  }

  uint32_t Position() const { return at_; }
  void MoveTo(uint32_t at) { at_ = at; }
  uint32_t Room() const { return kVideoSectorDataSize - at_; }
  void Put(const uint8_t* bytes, size_t size) {
    std::memcpy(sector_ + at_, bytes, size);
    at_ += static_cast<uint32_t>(size);
  }
  void Put(const std::vector<uint8_t>& bytes) { Put(bytes.data(), bytes.size()); }
  void PutStartCode(uint8_t code) {
    const std::array<uint8_t, mpeg::kStartCodeSize> bytes = {0, 0, 1, code};
    Put(bytes.data(), bytes.size());
  }
  void Put16(uint16_t value) {
    const std::array<uint8_t, kLengthSize> bytes = {static_cast<uint8_t>(value >> 8),
                                                    static_cast<uint8_t>(value)};
    Put(bytes.data(), bytes.size());
  }
  // A padding packet up to `end`; `fill` bytes where less than its header fits.
  void PadTo(uint32_t end, uint8_t fill) {
    if (end <= at_) return;
    const uint32_t room = end - at_;
    if (room >= mpeg::PacketHeader::kPrefixSize) {
      Put(mpeg::WritePaddingPacket(static_cast<uint16_t>(room - mpeg::PacketHeader::kPrefixSize)));
    } else {
      std::memset(sector_ + at_, fill, room);
      at_ = end;
    }
  }

 private:
  uint8_t* sector_;
  uint32_t at_ = 0;
};

bool MpegFilter::Prepare(VideoScanProgress*) {
  input_.Rewind();
  pending_code_.reset();
  started_ = repaired_ = system_header_flag_ = false;
  video_end_written_ = audio_end_written_ = false;
  return true;
}

uint8_t MpegFilter::TakeStartCode() {
  if (!pending_code_) return input_.NextStartCode();
  const uint8_t code = *pending_code_;
  pending_code_.reset();
  return code;
}

bool MpegFilter::SkipPacket() {
  std::array<uint8_t, kLengthSize> length{};
  if (input_.Read(length.data(), kLengthSize) != kLengthSize) return false;
  // The length is big-endian and counts the bytes behind itself: 07 D0 passes over 2000 bytes.
  return input_.Skip(uint32_t{length[0]} << 8 | length[1]);
}

SectorKind MpegFilter::ReadSector(uint8_t* sector) {
  SectorWriter out(sector);
  if (!started_) {
    started_ = true;
    // The input has to begin with a pack. Its code becomes the pending one, since the loop below
    // still has to copy that pack's body.
    const uint8_t first = input_.NextStartCode();
    if (first != mpeg::kPack) return SectorKind::End;
    pending_code_ = first;
  }
  bool has_pack = false;
  for (;;) {
    const uint8_t code = TakeStartCode();
    if (code == mpeg::kPack) {
      // A second pack before any packet takes the first one's place.
      std::array<uint8_t, kPackBodySize> body{};
      if (input_.Read(body.data(), kPackBodySize) != kPackBodySize) return SectorKind::End;
      out.MoveTo(0);
      out.PutStartCode(mpeg::kPack);
      out.Put(body.data(), body.size());
      has_pack = true;
    } else if (code == mpeg::kSystemHeader) {
      return CopySystemHeader(out);
    } else if (code == mpeg::kFirstAudioStream || code == mpeg::kFirstVideoStream) {
      return CopyPacket(out, code, has_pack);
    } else if (code == mpeg::kEndCode) {
      // With no pack waiting there is nothing left to write, and a pass normally ends here. A pack
      // directly before the end code still becomes a sector.
      if (!has_pack) return SectorKind::End;
      return WriteEndSector(out, SectorKind::Undecided);
    } else if (IsPacket(code)) {
      if (!SkipPacket()) return SectorKind::End;
    }
  }
}

SectorKind MpegFilter::CopySystemHeader(SectorWriter& out) {
  std::array<uint8_t, kLengthSize> length_bytes{};
  if (input_.Read(length_bytes.data(), kLengthSize) != kLengthSize) return SectorKind::End;
  const uint32_t length = uint32_t{length_bytes[0]} << 8 | length_bytes[1];
  std::array<uint8_t, kSystemHeaderBodySize> body{};
  // A header shorter than nine bytes is filled up with FF, and a longer one loses its further
  // stream entries: of 12 bytes, nine are copied and three skipped. The length written is nine in
  // either case.
  body.fill(kBodyFill);
  const uint32_t kept = std::min<uint32_t>(length, kSystemHeaderBodySize);
  if (input_.Read(body.data(), kept) != kept || !input_.Skip(length - kept)) {
    return SectorKind::End;
  }
  if (out.Room() < mpeg::PacketHeader::kPrefixSize + kSystemHeaderBodySize) return SectorKind::End;
  out.PutStartCode(mpeg::kSystemHeader);
  out.Put16(kSystemHeaderBodySize);
  out.Put(body.data(), body.size());
  if (body[kSystemHeaderFlagByte] & kSystemHeaderFlagBit) system_header_flag_ = true;
  // A bound that is not zero means that such a stream exists. Video is tested last, so it wins
  // when both bounds are set.
  SectorKind kind = SectorKind::Undecided;
  if (body[kAudioBoundByte] >> 2) kind = SectorKind::Audio;
  if (body[kVideoBoundByte] & kVideoBoundMask) kind = SectorKind::Video;
  out.PadTo(kVideoSectorDataSize, 0);
  return kind;
}

SectorKind MpegFilter::CopyPacket(SectorWriter& out, uint8_t code, bool has_pack) {
  // When several packets share one pack, only the first finds the header in its sector; for the
  // others the first 12 bytes stay zero. repaired_ is set even where the repair is refused, so
  // that a caller can tell this End from a normal one.
  if (!has_pack) {
    repaired_ = true;
    if (!repair_allowed_) return SectorKind::End;
    out.MoveTo(mpeg::PackHeader::kMpeg1Size);
  }
  std::array<uint8_t, kLengthSize> length_bytes{};
  if (input_.Read(length_bytes.data(), kLengthSize) != kLengthSize) return SectorKind::End;
  const uint32_t length = uint32_t{length_bytes[0]} << 8 | length_bytes[1];
  // A packet of 3000 bytes keeps 2306, which with the pack header and the packet's prefix fill the
  // sector exactly. The other 694 are skipped, so that the walk goes on behind the packet.
  const uint32_t kept = std::min(length, kLongestPayload);
  if (kept < length) {
    repaired_ = true;
    if (!repair_allowed_) return SectorKind::End;
  }
  std::vector<uint8_t> payload(kept);
  if (input_.Read(payload.data(), kept) != kept || !input_.Skip(length - kept)) {
    return SectorKind::End;
  }
  out.PutStartCode(code);
  out.Put16(static_cast<uint16_t>(kept));
  out.Put(payload);
  const SectorKind kind = code == mpeg::kFirstVideoStream ? SectorKind::Video : SectorKind::Audio;
  return FinishSector(out, kind).value_or(SectorKind::End);
}

std::optional<SectorKind> MpegFilter::FinishSector(SectorWriter& out, SectorKind kind) {
  uint8_t next = input_.NextStartCode();
  while (next == mpeg::kPadding) {
    if (!SkipPacket()) return std::nullopt;
    next = input_.NextStartCode();
  }
  // The end code is not kept pending. Where it does not fit, the sector is padded as usual; at the
  // end of the input the reader delivers the code again, and the next call returns End.
  if (next == mpeg::kEndCode) {
    const uint32_t needed = mpeg::kStartCodeSize + (kind == SectorKind::Audio ? kAudioTail : 0);
    if (out.Room() >= needed) return WriteEndSector(out, kind);
  } else {
    pending_code_ = next;
  }
  out.PadTo(kind == SectorKind::Audio ? kVideoSectorDataSize - kAudioTail : kVideoSectorDataSize,
            0);
  return kind;
}

SectorKind MpegFilter::WriteEndSector(SectorWriter& out, SectorKind kind) {
  if (kind == SectorKind::Undecided) {
    if (video_end_written_ && audio_end_written_) {
      // Both streams have ended already: the end code follows what is there.
      if (out.Room() >= mpeg::kStartCodeSize) out.Put(kEndCodeBytes.data(), kEndCodeBytes.size());
      return SectorKind::End;
    }
    // A sector with no packet goes to the stream that still lacks its end: video when only audio
    // has ended, otherwise audio, also when neither has.
    kind = !video_end_written_ && audio_end_written_ ? SectorKind::Video : SectorKind::Audio;
  }
  const uint32_t tail = kind == SectorKind::Audio ? kAudioTail : 0;
  // This is byte 2300 for audio, with 20 zero bytes behind the code, and byte 2320 for video.
  const uint32_t end_code_at = kVideoSectorDataSize - tail - mpeg::kStartCodeSize;
  if (out.Position() > end_code_at) return kind;  // it does not fit behind the content
  out.PadTo(end_code_at, kShortFill);
  out.Put(kEndCodeBytes.data(), kEndCodeBytes.size());
  (kind == SectorKind::Video ? video_end_written_ : audio_end_written_) = true;
  return kind;
}

}  // namespace vorx
