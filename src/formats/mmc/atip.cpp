/*
 * Converts between an ATIP answer's bytes and Atip, whose groups stay as three raw bytes for the
 * accessors to decode; Parse() and Write() share one set of offsets, so they stay inverse.
 */
#include "formats/mmc/atip.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kSpecial1 = 4;
constexpr size_t kLeadInStart = 8;
constexpr size_t kLastLeadOutStart = 12;
constexpr size_t kAdditional1 = 16;
constexpr size_t kAdditional2 = 20;
constexpr size_t kAdditional3 = 24;
constexpr size_t kSpecial4 = 28;
constexpr size_t kShortest = kAdditional1;
// The last group takes 28 to 30, and its padding byte completes 32.
constexpr size_t kWithSpecial4 = 32;

Atip::Group ReadGroup(ByteView answer, size_t at) { return ReadMsf(answer.Sub(at)); }

}  // namespace

std::optional<Atip> Atip::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  if (answer.size() < kShortest) return std::nullopt;
  Atip atip{.special1 = ReadGroup(answer, kSpecial1),
            .lead_in_start = ReadGroup(answer, kLeadInStart),
            .last_lead_out_start = ReadGroup(answer, kLastLeadOutStart),
            .additional1 = ReadGroup(answer, kAdditional1),
            .additional2 = ReadGroup(answer, kAdditional2),
            .additional3 = ReadGroup(answer, kAdditional3)};
  if (answer.size() >= kWithSpecial4) atip.special4 = ReadGroup(answer, kSpecial4);
  return atip;
}

// The padding byte behind each group keeps the zero that the vector starts with. Without special4
// the answer ends at 28, where that group would begin, and its length field says 26; with it, the
// sizes are 32 and 30.
Bytes Atip::Write() const {
  Bytes answer(special4 ? kWithSpecial4 : kSpecial4);
  const auto put = [&](size_t at, const Group& group) { std::ranges::copy(group, &answer[at]); };
  put(kSpecial1, special1);
  put(kLeadInStart, lead_in_start);
  put(kLastLeadOutStart, last_lead_out_start);
  put(kAdditional1, additional1);
  put(kAdditional2, additional2);
  put(kAdditional3, additional3);
  if (special4) put(kSpecial4, *special4);
  return WithLength16(std::move(answer));
}

}  // namespace vorx::mmc
