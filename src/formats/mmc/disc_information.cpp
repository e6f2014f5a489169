#include "formats/mmc/disc_information.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kStates = 2;
constexpr size_t kFirstTrack = 3;
constexpr size_t kSessionsLow = 4;
constexpr size_t kFirstOfLastLow = 5;
constexpr size_t kLastTrackLow = 6;
constexpr size_t kFlags = 7;
constexpr size_t kDiscType = 8;
constexpr size_t kSessionsHigh = 9;
constexpr size_t kFirstOfLastHigh = 10;
constexpr size_t kLastTrackHigh = 11;
constexpr size_t kDiscId = 12;
constexpr size_t kLeadInStart = 16;
constexpr size_t kLastLeadOutStart = 20;
constexpr size_t kSize = 34;
constexpr size_t kShortest = 12;

constexpr uint8_t kErasable = 0x10;
constexpr uint8_t kUnrestrictedUse = 0x20;

uint16_t Split16(ByteView answer, size_t low, size_t high) {
  return static_cast<uint16_t>(answer.U8(high) << 8 | answer.U8(low));
}

void WriteSplit16(Bytes& answer, size_t low, size_t high, uint16_t value) {
  answer[low] = static_cast<uint8_t>(value);
  answer[high] = static_cast<uint8_t>(value >> 8);
}

std::array<uint8_t, 4> ReadTime(ByteView answer, size_t at) {
  return {answer.U8(at), answer.U8(at + 1), answer.U8(at + 2), answer.U8(at + 3)};
}

}  // namespace

std::optional<DiscInformation> DiscInformation::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  if (answer.size() < kShortest) return std::nullopt;
  const uint8_t states = answer.U8(kStates);
  return DiscInformation{
      .erasable = (states & kErasable) != 0,
      .last_session = SessionState{BitsOf(states, 3, 2)},
      .status = Status{BitsOf(states, 1, 0)},
      .first_track = answer.U8(kFirstTrack),
      .sessions = Split16(answer, kSessionsLow, kSessionsHigh),
      .first_track_of_last_session = Split16(answer, kFirstOfLastLow, kFirstOfLastHigh),
      .last_track = Split16(answer, kLastTrackLow, kLastTrackHigh),
      .unrestricted_use = (answer.U8(kFlags) & kUnrestrictedUse) != 0,
      .background_format = BackgroundFormat{BitsOf(answer.U8(kFlags), 1, 0)},
      .disc_type = answer.U8(kDiscType),
      .disc_id = answer.Be32(kDiscId),
      .lead_in_start = ReadTime(answer, kLeadInStart),
      .last_lead_out_start = ReadTime(answer, kLastLeadOutStart),
  };
}

Bytes DiscInformation::Write() const {
  Bytes answer(kSize);
  answer[kStates] = If(erasable, kErasable) | static_cast<uint8_t>(last_session) << 2 |
                    static_cast<uint8_t>(status);
  answer[kFirstTrack] = static_cast<uint8_t>(first_track);
  WriteSplit16(answer, kSessionsLow, kSessionsHigh, sessions);
  WriteSplit16(answer, kFirstOfLastLow, kFirstOfLastHigh, first_track_of_last_session);
  WriteSplit16(answer, kLastTrackLow, kLastTrackHigh, last_track);
  answer[kFlags] = If(unrestricted_use, kUnrestrictedUse) | static_cast<uint8_t>(background_format);
  answer[kDiscType] = disc_type;
  WriteBigEndian32(&answer[kDiscId], disc_id);
  std::ranges::copy(lead_in_start, &answer[kLeadInStart]);
  std::ranges::copy(last_lead_out_start, &answer[kLastLeadOutStart]);
  return WithLength16(std::move(answer));
}

}  // namespace vorx::mmc
