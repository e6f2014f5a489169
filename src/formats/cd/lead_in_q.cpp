/*
 * Reads and writes the 12 bytes of a Q sub-channel frame in the lead-in, which carries one entry
 * of the disc's table of contents. Parsing accepts a frame only if its mode, track, point, times
 * and CRC all hold, and turns the running time into a count of frames. Writing reverses this and
 * adds the CRC at the end. The point and its time stay in their recorded form both ways.
 */
#include "formats/cd/lead_in_q.h"

#include <algorithm>
#include <span>

#include "formats/cd/address.h"
#include "formats/cd/sub_channel.h"

namespace vorx::cd {
namespace {

constexpr uint8_t kModePosition = 1;
constexpr uint8_t kModeMask = 0x0F;
constexpr int kControlShift = 4;
constexpr uint8_t kLeadInTrack = 0;
constexpr size_t kControlAndMode = 0, kTrack = 1, kPoint = 2, kTime = 3, kZero = 6, kPointTime = 7,
                 kCrc = 10;
constexpr uint8_t kLastTrackNumber = 99;
constexpr uint32_t kFramesPerMinute = 60 * kFramesPerSecond;
constexpr uint32_t kLargestFrames = 100 * kFramesPerMinute - 1;

uint16_t CrcOf(std::span<const uint8_t> q) { return CalcSubChannelCRC(q.first(kCrc)); }

bool IsPoint(uint8_t point) {
  // IsBcd() has to come first: FromBcd() would turn the invalid 0x1A into 20, which looks like a
  // track number.
  return (IsBcd(point) && point != 0 && FromBcd(point) <= kLastTrackNumber) ||
         point == LeadInQ::kFirstTrack || point == LeadInQ::kLastTrack ||
         point == LeadInQ::kLeadOut;
}

std::array<uint8_t, 3> TimeAt(ByteView q, size_t at) {
  return {q.U8(at), q.U8(at + 1), q.U8(at + 2)};
}

}  // namespace

std::optional<LeadInQ> LeadInQ::Parse(ByteView bytes) {
  if (!bytes.Contains(0, kSize)) return std::nullopt;
  const std::span<const uint8_t> q(bytes.data(), kSize);
  const auto time = TimeAt(bytes, kTime);
  const auto point_time = TimeAt(bytes, kPointTime);
  const uint8_t point = bytes.U8(kPoint);
  if ((bytes.U8(kControlAndMode) & kModeMask) != kModePosition ||
      bytes.U8(kTrack) != kLeadInTrack || !IsPoint(point) || !IsTime(time) ||
      !std::ranges::all_of(point_time, IsBcd) || bytes.Be16(kCrc) != CrcOf(q)) {
    return std::nullopt;
  }
  return LeadInQ{
      .control = static_cast<uint8_t>(bytes.U8(kControlAndMode) >> kControlShift),
      .point = point,
      .frames = static_cast<uint32_t>(FromBcd(time[0]) * kFramesPerMinute +
                                      FromBcd(time[1]) * kFramesPerSecond + FromBcd(time[2])),
      .point_time = point_time};
}

std::array<uint8_t, LeadInQ::kSize> LeadInQ::Write() const {
  // Caps the time at 449999 frames, 99:59:74, because ToBcd() takes only numbers below 100. A
  // count of 56606 becomes the bytes 0x12, 0x34, 0x56.
  const uint32_t time = std::min(frames, kLargestFrames);
  std::array<uint8_t, kSize> q{};
  q[kControlAndMode] = static_cast<uint8_t>(control << kControlShift | kModePosition);
  q[kTrack] = kLeadInTrack;
  q[kPoint] = point;
  q[kTime] = ToBcd(static_cast<int>(time / kFramesPerMinute));
  q[kTime + 1] = ToBcd(static_cast<int>(time / kFramesPerSecond % 60));
  q[kTime + 2] = ToBcd(static_cast<int>(time % kFramesPerSecond));
  q[kZero] = 0;
  std::ranges::copy(point_time, &q[kPointTime]);
  // Covers the ten bytes before it, so each of them must be set by now; its high byte goes first,
  // as Parse() reads it.
  const uint16_t crc = CrcOf(q);
  q[kCrc] = static_cast<uint8_t>(crc >> 8);
  q[kCrc + 1] = static_cast<uint8_t>(crc);
  return q;
}

}  // namespace vorx::cd
