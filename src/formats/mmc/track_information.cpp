#include "formats/mmc/track_information.h"

namespace vorx::mmc {
namespace {

constexpr size_t kNumberLow = 2;
constexpr size_t kSessionLow = 3;
constexpr size_t kModes = 5;
constexpr size_t kStates = 6;
constexpr size_t kValidity = 7;
constexpr size_t kStart = 8;
constexpr size_t kNextWritable = 12;
constexpr size_t kFreeBlocks = 16;
constexpr size_t kPacketSize = 20;
constexpr size_t kSize = 24;
constexpr size_t kLastRecorded = 28;
constexpr size_t kNumberHigh = 32;
constexpr size_t kSessionHigh = 33;
constexpr size_t kAnswerSize = 48;
constexpr size_t kShortest = 28;

constexpr uint8_t kDamaged = 0x20;
constexpr uint8_t kCopy = 0x10;
constexpr uint8_t kReserved = 0x80;
constexpr uint8_t kBlank = 0x40;
constexpr uint8_t kIncremental = 0x20;
constexpr uint8_t kFixedPackets = 0x10;
constexpr uint8_t kLastRecordedValid = 0x02;
constexpr uint8_t kNextWritableValid = 0x01;

}  // namespace

std::optional<TrackInformation> TrackInformation::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  if (answer.size() < kShortest) return std::nullopt;
  const uint8_t modes = answer.U8(kModes), states = answer.U8(kStates);
  return TrackInformation{
      .number = static_cast<uint16_t>(answer.U8(kNumberHigh) << 8 | answer.U8(kNumberLow)),
      .session = static_cast<uint16_t>(answer.U8(kSessionHigh) << 8 | answer.U8(kSessionLow)),
      .layer_jump = BitsOf(modes, 7, 6),
      .damaged = (modes & kDamaged) != 0,
      .copy = (modes & kCopy) != 0,
      .control = BitsOf(modes, 3, 0),
      .reserved = (states & kReserved) != 0,
      .blank = (states & kBlank) != 0,
      .incremental = (states & kIncremental) != 0,
      .fixed_packets = (states & kFixedPackets) != 0,
      .data_mode = BitsOf(states, 3, 0),
      .next_writable_valid = (answer.U8(kValidity) & kNextWritableValid) != 0,
      .last_recorded_valid = (answer.U8(kValidity) & kLastRecordedValid) != 0,
      .start = answer.Be32(kStart),
      .next_writable = answer.Be32(kNextWritable),
      .free_blocks = answer.Be32(kFreeBlocks),
      .packet_size = answer.Be32(kPacketSize),
      .size = answer.Be32(kSize),
      .last_recorded = answer.Be32(kLastRecorded),
  };
}

Bytes TrackInformation::Write() const {
  Bytes answer(kAnswerSize);
  answer[kNumberLow] = static_cast<uint8_t>(number);
  answer[kNumberHigh] = static_cast<uint8_t>(number >> 8);
  answer[kSessionLow] = static_cast<uint8_t>(session);
  answer[kSessionHigh] = static_cast<uint8_t>(session >> 8);
  answer[kModes] = static_cast<uint8_t>(layer_jump << 6 | If(damaged, kDamaged) | If(copy, kCopy) |
                                        (control & 0x0F));
  answer[kStates] = static_cast<uint8_t>(If(reserved, kReserved) | If(blank, kBlank) |
                                         If(incremental, kIncremental) |
                                         If(fixed_packets, kFixedPackets) | (data_mode & 0x0F));
  answer[kValidity] =
      If(last_recorded_valid, kLastRecordedValid) | If(next_writable_valid, kNextWritableValid);
  WriteBigEndian32(&answer[kStart], start);
  WriteBigEndian32(&answer[kNextWritable], next_writable);
  WriteBigEndian32(&answer[kFreeBlocks], free_blocks);
  WriteBigEndian32(&answer[kPacketSize], packet_size);
  WriteBigEndian32(&answer[kSize], size);
  WriteBigEndian32(&answer[kLastRecorded], last_recorded);
  return WithLength16(std::move(answer));
}

}  // namespace vorx::mmc
