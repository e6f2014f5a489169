#include "formats/mpeg/program_stream.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/mpeg/bit_reader.h"

namespace vorx::mpeg {
namespace {

constexpr uint8_t kPrivateStream2 = 0xBF;
constexpr uint8_t kMpeg2PackMarker = 0b01;  // the first two bits behind an MPEG-2 pack code
constexpr uint8_t kMpeg1PackMarker = 0b0010;
constexpr uint32_t kMpeg2SystemClockPerBase = 300;
constexpr uint8_t kPaddingFirstByte = 0x0F;
constexpr uint8_t kFill = 0xFF;

// The MPEG-1 packet header's two-bit groups ahead of its time stamps.
enum Mpeg1Group : uint8_t {
  kGroupTimeStamps = 0b00,
  kGroupBufferSize = 0b01,
  kGroupStuffing = 0b11,
};
// What the next two bits say is there, in MPEG-1 behind the 00 group, in MPEG-2 as the flags.
constexpr uint8_t kPtsOnly = 0b10;
constexpr uint8_t kPtsAndDts = 0b11;
constexpr uint32_t kBufferSizeRestBits = 14;
constexpr uint32_t kNoTimeStampsRestBits = 4;
constexpr uint32_t kTimeStampPrefixBits = 4;

// Which of the 16 places from `bytes` on begin a start-code prefix, as the bits of a mask from the
// lowest; the 18 bytes from `bytes` on are read.
constexpr size_t kPlacesAtOnce = 16;
#if defined(__SSE2__)
uint32_t PrefixPlaces(const uint8_t* bytes) {
  const auto load = [bytes](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  const __m128i zeros = _mm_cmpeq_epi8(_mm_or_si128(load(0), load(1)), _mm_setzero_si128());
  const __m128i ones = _mm_cmpeq_epi8(load(2), _mm_set1_epi8(1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(zeros, ones)));
}
#else
uint32_t PrefixPlaces(const uint8_t* bytes) {
  uint32_t places = 0;
  for (size_t i = 0; i < kPlacesAtOnce; ++i) {
    if ((bytes[i] | bytes[i + 1]) == 0 && bytes[i + 2] == 1) places |= 1u << i;
  }
  return places;
}
#endif

bool StartsWithCode(ByteView bytes, uint8_t code) {
  return IsStartCodePrefix(bytes, 0) && bytes.U8(3) == code;
}

// 33 bits in pieces of 3, 15 and 15, each followed by a marker bit.
uint64_t ReadMarkedTime(BitReader& bits) {
  uint64_t value = bits.Read(3);
  bits.Skip(1);
  value = value << 15 | bits.Read(15);
  bits.Skip(1);
  value = value << 15 | bits.Read(15);
  bits.Skip(1);
  return value;
}

// Behind the packet's length. False when the header is cut short.
bool ReadMpeg1Times(BitReader& bits, PacketHeader& header) {
  uint32_t group = bits.Read(2);
  while (!bits.failed() && (group == kGroupStuffing || group == kGroupBufferSize)) {
    if (group == kGroupStuffing) bits.Skip(6);
    if (group == kGroupBufferSize) bits.Skip(kBufferSizeRestBits);
    group = bits.Read(2);
  }
  if (bits.failed()) return false;
  const uint32_t kind = bits.Read(2);
  if (group != kGroupTimeStamps) return !bits.failed();
  if (kind == kPtsOnly || kind == kPtsAndDts) {
    header.pts = static_cast<int64_t>(ReadMarkedTime(bits));
    if (kind == kPtsAndDts) {
      bits.Skip(kTimeStampPrefixBits);
      header.dts = static_cast<int64_t>(ReadMarkedTime(bits));
    }
  } else {
    bits.Skip(kNoTimeStampsRestBits);
  }
  return !bits.failed();
}

bool ReadMpeg2Times(BitReader& bits, PacketHeader& header) {
  bits.Skip(8);  // '10' and six flags
  const uint32_t flags = bits.Read(2);
  bits.Skip(14);  // the other flags and the header data length
  if (flags == kPtsOnly || flags == kPtsAndDts) {
    bits.Skip(kTimeStampPrefixBits);
    header.pts = static_cast<int64_t>(ReadMarkedTime(bits));
    if (flags == kPtsAndDts) {
      bits.Skip(kTimeStampPrefixBits);
      header.dts = static_cast<int64_t>(ReadMarkedTime(bits));
    }
  }
  return !bits.failed();
}

}  // namespace

bool IsStartCodePrefix(ByteView bytes, uint64_t at) {
  return bytes.Contains(at, kStartCodePrefixSize) && bytes.U8(at) == 0 && bytes.U8(at + 1) == 0 &&
         bytes.U8(at + 2) == 1;
}

std::optional<uint64_t> FindStartCodePrefix(ByteView bytes, uint64_t from) {
  const uint8_t* const data = bytes.data();
  const uint64_t size = bytes.size();
  uint64_t at = from;
  // Many places at a time, each compared with the three bytes of the prefix: compressed data
  // holds 00 and 01 bytes too often for a search of one byte to pass over much.
  for (; at + kPlacesAtOnce + kStartCodePrefixSize - 1 <= size; at += kPlacesAtOnce) {
    if (const uint32_t places = PrefixPlaces(data + at)) return at + std::countr_zero(places);
  }
  for (; at + kStartCodePrefixSize <= size; ++at) {
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) return at;
  }
  return std::nullopt;
}

std::optional<uint64_t> FindStartCode(ByteView bytes, uint8_t code) {
  for (uint64_t at = 0; at + kStartCodeSize <= bytes.size(); ++at) {
    if (IsStartCodePrefix(bytes, at) && bytes.U8(at + 3) == code) return at + kStartCodeSize;
  }
  return std::nullopt;
}

std::optional<PackHeader> PackHeader::Parse(ByteView bytes) {
  if (!StartsWithCode(bytes, kPack)) return std::nullopt;
  BitReader bits(bytes.Sub(kStartCodeSize));
  PackHeader pack;
  pack.mpeg2 = bits.Read(2) == kMpeg2PackMarker;
  if (!pack.mpeg2) bits.Skip(2);
  pack.system_clock = ReadMarkedTime(bits);
  if (pack.mpeg2) {
    pack.system_clock = pack.system_clock * kMpeg2SystemClockPerBase + bits.Read(9);
    bits.Skip(1);
    pack.mux_rate = bits.Read(22);
    bits.Skip(2 + 5);  // markers, reserved
    pack.stuffing = static_cast<uint8_t>(bits.Read(3));
  } else {
    bits.Skip(1);
    pack.mux_rate = bits.Read(22);
    bits.Skip(1);
  }
  if (bits.failed()) return std::nullopt;
  return pack;
}

std::vector<uint8_t> PackHeader::Write() const {
  std::vector<uint8_t> out = {0, 0, 1, kPack};
  uint64_t bits = 0;
  int count = 0;
  auto put = [&](uint64_t value, int width) {
    for (int i = width; i-- > 0;) {
      bits = bits << 1 | ((value >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
      }
    }
  };
  const uint64_t base = mpeg2 ? system_clock / kMpeg2SystemClockPerBase : system_clock;
  if (mpeg2) {
    put(kMpeg2PackMarker, 2);
  } else {
    put(kMpeg1PackMarker, 4);
  }
  put(base >> 30, 3), put(1, 1), put(base >> 15, 15), put(1, 1), put(base, 15), put(1, 1);
  if (mpeg2) {
    put(system_clock % kMpeg2SystemClockPerBase, 9), put(1, 1);
    put(mux_rate, 22), put(0b11, 2), put(0b11111, 5), put(stuffing, 3);
    out.insert(out.end(), stuffing, kFill);
  } else {
    put(1, 1), put(mux_rate, 22), put(1, 1);
  }
  return out;
}

std::optional<SystemHeader> SystemHeader::Parse(ByteView bytes) {
  if (!StartsWithCode(bytes, kSystemHeader)) return std::nullopt;
  SystemHeader header;
  header.length = bytes.Be16(4);
  if (header.Size() < kFixedSize || !bytes.Contains(0, header.Size())) return std::nullopt;
  BitReader bits(bytes.Sub(6, 6));
  bits.Skip(1);
  header.rate_bound = bits.Read(22);
  header.last_rate_byte_bit1 = bytes.U8(8) & 0x02;
  bits.Skip(1);
  header.audio_bound = static_cast<uint8_t>(bits.Read(6));
  bits.Skip(2 + 1);  // fixed and constrained flags, then audio lock
  bits.Skip(1 + 1);  // video lock, marker
  header.video_bound = static_cast<uint8_t>(bits.Read(5));
  for (uint64_t at = kFixedSize; at + kStreamEntrySize <= header.Size() && (bytes.U8(at) & 0x80);
       at += kStreamEntrySize) {
    header.stream_ids.push_back(bytes.U8(at));
  }
  return header;
}

std::optional<PacketHeader> PacketHeader::Parse(ByteView bytes, bool mpeg2) {
  if (!IsStartCodePrefix(bytes, 0) || !bytes.Contains(0, kPrefixSize)) return std::nullopt;
  PacketHeader header;
  header.stream_id = bytes.U8(3);
  header.length = bytes.Be16(4);
  const ByteView packet = bytes.Sub(0, header.Size());
  header.payload_offset = kPrefixSize;
  if (header.stream_id == kPadding || header.stream_id == kPrivateStream2) return header;
  BitReader bits(packet.Sub(kPrefixSize));
  if (mpeg2) {
    if (!ReadMpeg2Times(bits, header)) return std::nullopt;
    header.payload_offset = kMpeg2FixedSize + packet.U8(kMpeg2HeaderDataLengthAt);
  } else {
    if (!ReadMpeg1Times(bits, header)) return std::nullopt;
    header.payload_offset = kPrefixSize + bits.BytePosition();
  }
  if (header.payload_offset > header.Size()) return std::nullopt;
  return header;
}

std::optional<VideoPacketTimes> FindVideoPacketTimes(ByteView bytes, bool mpeg2) {
  for (uint64_t at = 0; at + kStartCodeSize <= bytes.size(); ++at) {
    if (!IsStartCodePrefix(bytes, at)) continue;
    const uint8_t code = bytes.U8(at + kStartCodePrefixSize);
    if (code < kFirstVideoStream || code > kLastVideoStream) continue;
    // Only the header is read: the bytes may hold no more of the packet than that.
    BitReader bits(bytes.Sub(at + PacketHeader::kPrefixSize));
    PacketHeader header;
    const bool whole = mpeg2 ? ReadMpeg2Times(bits, header) : ReadMpeg1Times(bits, header);
    if (whole && header.pts != kNoTimeStamp) return VideoPacketTimes{header.pts, header.dts};
  }
  return std::nullopt;
}

std::vector<uint8_t> WritePaddingPacket(uint16_t length) {
  std::vector<uint8_t> out = {
      0, 0, 1, kPadding, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  if (length == 0) return out;
  out.push_back(kPaddingFirstByte);
  out.insert(out.end(), length - 1u, kFill);
  return out;
}

std::optional<FrameRate> SequenceHeader::GetFrameRate() const {
  constexpr FrameRate kRates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                  {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
  if (frame_rate_code < 1 || frame_rate_code > std::size(kRates)) return std::nullopt;
  return kRates[frame_rate_code - 1];
}

float SequenceHeader::GetRoundedFrameRate() const {
  constexpr float kRates[] = {23.976f, 24.0f, 25.0f, 29.97f, 30.0f, 50.0f, 59.94f, 60.0f};
  if (frame_rate_code < 1 || frame_rate_code > std::size(kRates)) return 0;
  return kRates[frame_rate_code - 1];
}

std::optional<SequenceHeader> SequenceHeader::Parse(ByteView bytes) {
  if (!StartsWithCode(bytes, kSequenceHeader)) return std::nullopt;
  BitReader bits(bytes.Sub(kStartCodeSize));
  SequenceHeader header;
  header.width = static_cast<uint16_t>(bits.Read(12));
  header.height = static_cast<uint16_t>(bits.Read(12));
  header.aspect_ratio_code = static_cast<uint8_t>(bits.Read(4));
  header.frame_rate_code = static_cast<uint8_t>(bits.Read(4));
  header.bit_rate = bits.Read(18);
  if (bits.failed()) return std::nullopt;
  return header;
}

uint32_t AudioFrameHeader::SampleRate() const {
  constexpr uint32_t kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  if (version > kMpeg1 || sampling_index >= 3) return 0;
  return kRates[version][sampling_index];
}

std::optional<AudioFrameHeader> AudioFrameHeader::Parse(ByteView bytes) {
  if (!bytes.Contains(0, kSize) || bytes.U8(0) != 0xFF || (bytes.U8(1) & 0xF0) != 0xF0) {
    return std::nullopt;
  }
  BitReader bits(bytes.Sub(0, kSize));
  bits.Skip(11);
  AudioFrameHeader header;
  header.version = static_cast<uint8_t>(bits.Read(2));
  header.layer = static_cast<uint8_t>(bits.Read(2));
  bits.Skip(1);
  header.bit_rate_index = static_cast<uint8_t>(bits.Read(4));
  header.sampling_index = static_cast<uint8_t>(bits.Read(2));
  bits.Skip(2);
  header.channel_mode = static_cast<uint8_t>(bits.Read(2));
  bits.Skip(2);
  header.bit28 = bits.Read(1);
  if (header.bit_rate_index == kForbiddenBitRateIndex) return std::nullopt;
  return header;
}

std::optional<AudioFrameHeader> AudioFrameHeader::Find(ByteView bytes, uint64_t from) {
  for (uint64_t at = from; at + 1 < bytes.size(); ++at) {
    if (bytes.U8(at) == 0xFF && (bytes.U8(at + 1) & 0xF0) == 0xF0) {
      return Parse(bytes.Sub(at));
    }
  }
  return std::nullopt;
}

}  // namespace vorx::mpeg
