// The headers of MPEG-1 and MPEG-2 program streams that a Video CD track is made of: pack and
// system headers and packets (ISO/IEC 11172-1 2.4.3, ISO/IEC 13818-1 2.5.3), the video sequence
// header (ISO/IEC 11172-2 2.4.2.3) and the audio frame header (ISO/IEC 11172-3 2.4.1.3). Only the
// fields that Video CDs need are read; marker bits are passed over without being tested. Each
// parser starts at the 00 00 01 of its start code, and a header cut short is no header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::mpeg {

inline constexpr size_t kStartCodeSize = 4;  // 00 00 01 and the code
inline constexpr size_t kStartCodePrefixSize = 3;

// The last byte of a start code.
enum StartCode : uint8_t {
  kPicture = 0x00,
  kSequenceHeader = 0xB3,
  kGroupOfPictures = 0xB8,
  kEndCode = 0xB9,
  kPack = 0xBA,
  kSystemHeader = 0xBB,
  kPrivateStream1 = 0xBD,
  kPadding = 0xBE,
  kFirstAudioStream = 0xC0,
  kFirstVideoStream = 0xE0,
  kLastVideoStream = 0xE7,
};

// Whether the bytes at `at` are 00 00 01.
bool IsStartCodePrefix(ByteView bytes, uint64_t at);
// Where the first 00 00 01 at or after `from` begins.
std::optional<uint64_t> FindStartCodePrefix(ByteView bytes, uint64_t from);
// The position just after the first 00 00 01 `code` that lies wholly inside `bytes`.
std::optional<uint64_t> FindStartCode(ByteView bytes, uint8_t code);

// Clocks: the system clock of MPEG-1 and every time stamp count at 90 kHz; MPEG-2's system clock
// counts at 27 MHz (its 90 kHz base x 300 + its extension).
inline constexpr uint32_t kTimeStampRate = 90000;
inline constexpr uint32_t kMpeg2SystemClockRate = 27000000;
inline constexpr int64_t kNoTimeStamp = -1;

struct PackHeader {
  static constexpr size_t kMpeg1Size = 12;
  static constexpr size_t kMpeg2Size = 14;  // without its stuffing

  bool mpeg2 = false;
  uint64_t system_clock = 0;  // at 90 kHz for MPEG-1, at 27 MHz for MPEG-2
  uint32_t mux_rate = 0;      // in 50 bytes per second
  uint8_t stuffing = 0;       // MPEG-2: bytes of 0xFF behind the header

  uint32_t ClockRate() const { return mpeg2 ? kMpeg2SystemClockRate : kTimeStampRate; }
  uint64_t Size() const { return mpeg2 ? kMpeg2Size + stuffing : kMpeg1Size; }

  static std::optional<PackHeader> Parse(ByteView bytes);
  std::vector<uint8_t> Write() const;  // stuffing bytes included
};

// The system header names the streams that the program carries.
struct SystemHeader {
  static constexpr size_t kFixedSize = 12;
  static constexpr size_t kStreamEntrySize = 3;

  uint16_t length = 0;  // of what follows the length field
  uint32_t rate_bound = 0;
  // Bit 1 of the last of the three rate-bound bytes, which Video CD players want clear.
  bool last_rate_byte_bit1 = false;
  uint8_t audio_bound = 0;
  uint8_t video_bound = 0;
  std::vector<uint8_t> stream_ids;  // in the order listed

  uint64_t Size() const { return 6 + uint64_t{length}; }
  static std::optional<SystemHeader> Parse(ByteView bytes);
};

// A packet: its stream id and length, and what its header holds.
struct PacketHeader {
  static constexpr size_t kPrefixSize = 6;  // the start code and the 16-bit length
  // MPEG-2 places the length of its header's data behind two bytes of flags.
  static constexpr size_t kMpeg2HeaderDataLengthAt = 8;
  static constexpr size_t kMpeg2FixedSize = 9;

  uint8_t stream_id = 0;
  uint16_t length = 0;  // of what follows the length field
  int64_t pts = kNoTimeStamp;
  int64_t dts = kNoTimeStamp;
  uint64_t payload_offset = 0;  // from the start code

  uint64_t Size() const { return kPrefixSize + uint64_t{length}; }
  uint64_t PayloadSize() const { return Size() > payload_offset ? Size() - payload_offset : 0; }

  // Packets of the padding and private streams 2 have no header beyond the length; MPEG-2
  // headers are read when `mpeg2` is set. The header must lie inside the packet and the bytes.
  static std::optional<PacketHeader> Parse(ByteView bytes, bool mpeg2);
};

// The time stamps of the first packet of a video stream (0xE0 to 0xE7) in `bytes` that carries
// a presentation time; packets without one, or whose header is cut short, are passed over.
// Nothing when no packet has one.
struct VideoPacketTimes {
  int64_t pts = kNoTimeStamp;
  int64_t dts = kNoTimeStamp;
};
std::optional<VideoPacketTimes> FindVideoPacketTimes(ByteView bytes, bool mpeg2);

// A padding packet of `length` bytes behind its length field: 0x0F and then 0xFF (none for 0).
std::vector<uint8_t> WritePaddingPacket(uint16_t length);

struct FrameRate {
  uint32_t numerator = 0;
  uint32_t denominator = 1;

  double Value() const { return static_cast<double>(numerator) / denominator; }
};

struct SequenceHeader {
  static constexpr size_t kSize = 11;            // as far as the bit rate
  static constexpr uint32_t kBitRateUnit = 400;  // bit/s

  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t aspect_ratio_code = 0;
  uint8_t frame_rate_code = 0;
  uint32_t bit_rate = 0;  // in units of 400 bit/s

  // Nothing for the codes that name no rate (0, 9 to 15).
  std::optional<FrameRate> GetFrameRate() const;
  // The rate as the table writes it (29.97 for 30000/1001); 0 for none.
  float GetRoundedFrameRate() const;

  static std::optional<SequenceHeader> Parse(ByteView bytes);
};

// Four bytes that begin with the sync word, numbered from the most significant bit as 0.
struct AudioFrameHeader {
  static constexpr size_t kSize = 4;
  static constexpr uint8_t kForbiddenBitRateIndex = 15;
  enum Version : uint8_t { kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3 };
  enum Layer : uint8_t { kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };
  enum ChannelMode : uint8_t { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kSingle = 3 };

  uint8_t version = 0;         // bits 11 and 12
  uint8_t layer = 0;           // bits 13 and 14
  uint8_t bit_rate_index = 0;  // bits 16 to 19
  uint8_t sampling_index = 0;  // bits 20 and 21
  uint8_t channel_mode = 0;    // bits 24 and 25
  bool bit28 = false;

  uint32_t SampleRate() const;  // Hz; 0 for a reserved combination

  // Nothing unless the bytes begin 0xFF 0xF?, or with the forbidden bit-rate index.
  static std::optional<AudioFrameHeader> Parse(ByteView bytes);
  // The first header from `from` on.
  static std::optional<AudioFrameHeader> Find(ByteView bytes, uint64_t from);
};

}  // namespace vorx::mpeg
