/*
 * Classifies a disc's layout from what the CTrackInfo getters report, and measures the gaps
 * between its sessions. The layout predicates test sessions, modes and the data bit, and
 * IsSpecialLayout() combines them. The gap tests go through IsPlainData() and GetTransition(),
 * then compare the distance with a fixed width or with NextSessionStart(). Nothing is cached here,
 * so a later SetTrackLength() can change an answer.
 */
#include "contracts/drive/track_info.h"

#include <algorithm>

namespace vorx {
namespace {

constexpr int32_t kDataBlockSize = 2048;
constexpr int64_t kCdFirstSessionGap = 11400;
constexpr int64_t kDvdPlusSessionGap = 2048;

// Whether the test holds for every number from `first` below `end`.
template <typename Test>
bool AllOf(int32_t first, int32_t end, Test test) {
  // An empty range passes, so a disc without tracks has to be ruled out by the tests around the
  // call.
  for (int32_t i = first; i < end; ++i) {
    if (!test(i)) return false;
  }
  return true;
}

}  // namespace

bool CTrackInfo::IsOneDataTrackPerSession() const {
  const int32_t count = GetTrackCount();
  return count > 0 && GetSessionCount() == count && AllOf(0, count, [this](int32_t i) {
           return GetTrackModeBlockSize(GetTrackMode(i)) == kDataBlockSize &&
                  GetTrackSession(i) == i + 1;
         });
}

bool CTrackInfo::IsAudioOnlyLayout() const {
  const int32_t count = GetTrackCount();
  return count > 0 && GetSessionCount() == 1 &&
         AllOf(0, count, [this](int32_t i) { return IsAudioTrack(i); });
}

bool CTrackInfo::IsAudioThenDataLayout() const {
  const int32_t count = GetTrackCount();
  return count >= 2 && GetSessionCount() == 2 && IsDataTrack(count - 1) &&
         AllOf(0, count - 1,
               [this](int32_t i) { return IsAudioTrack(i) && GetTrackSession(i) == 1; });
}

bool CTrackInfo::IsDataThenAudioLayout() const {
  const int32_t count = GetTrackCount();
  return count >= 2 && GetSessionCount() == 1 && IsDataTrack(0) &&
         AllOf(1, count, [this](int32_t i) { return IsAudioTrack(i); });
}

bool CTrackInfo::IsMode2OnlyLayout() const {
  const int32_t count = GetTrackCount();
  return count >= 2 && GetSessionCount() == 1 && AllOf(0, count, [this](int32_t i) {
           return GetTrackSession(i) == 1 &&
                  GetTrackModeDataKind(GetTrackMode(i)) == TrackDataKind::Mode2;
         });
}

bool CTrackInfo::IsSpecialLayout() const {
  // An all-audio disc, a disc without tracks and a session of several data tracks count as special
  // too, since they match neither layout in the brackets.
  return IsMode2OnlyLayout() || IsAudioThenDataLayout() ||
         !(IsDataThenAudioLayout() || IsOneDataTrackPerSession());
}

bool CTrackInfo::HasFirstSessionGap11400() const {
  // Any layout but plain data passes unmeasured, whereas plain data in a single session fails for
  // want of a transition.
  if (!IsPlainData()) return true;
  const auto transition = GetSessionCount() >= 2 ? GetTransition(2) : std::nullopt;
  return transition && transition->start - transition->end == kCdFirstSessionGap;
}

bool CTrackInfo::HasSessionGaps2048() const {
  const int32_t sessions = GetSessionCount();
  return IsPlainData() && sessions >= 2 && AllOf(2, sessions + 1, [this](int32_t session) {
           const auto transition = GetTransition(session);
           return transition && transition->start - transition->end == kDvdPlusSessionGap;
         });
}

bool CTrackInfo::HasStandardSessionGaps() const {
  const int32_t sessions = GetSessionCount();
  return IsPlainData() && sessions >= 2 && AllOf(2, sessions + 1, [this](int32_t session) {
           const auto transition = GetTransition(session);
           // `end` is one past the last block, while NextSessionStart() takes the last block
           // itself.
           return transition &&
                  transition->start == NextSessionStart(session - 1, transition->end - 1);
         });
}

std::optional<CTrackInfo::Transition> CTrackInfo::GetTransition(int32_t session) const {
  // Turns track numbers into indexes; the getters' default of 0 becomes -1 and so yields no
  // transition.
  const int32_t last = GetLastTrackOfSession(session - 1) - 1;
  const int32_t first = GetFirstTrackOfSession(session) - 1;
  if (last < 0 || first != last + 1 || first >= GetTrackCount()) return std::nullopt;
  return Transition{int64_t{GetTrackStart(last)} + GetTrackLength(last), GetTrackStart(first)};
}

bool CTrackInfo::IsPlainData() const {
  // In effect one 2048-byte data track per session, as all-data tracks cannot form the mixed
  // layout. IsSpecialLayout() also stops a disc without tracks, which AllOf() would pass.
  return !IsSpecialLayout() &&
         AllOf(0, GetTrackCount(), [this](int32_t i) { return IsDataTrack(i); });
}

int64_t NextSessionStart(int32_t session, int64_t last_block) {
  // A border zone has a fixed width, so it holds more blocks the farther out it lies.
  struct Zone {
    int64_t last_start;
    int64_t first_gap;
    int64_t later_gap;
  };
  static constexpr Zone kZones[] = {
      {534016, 28688, 6160}, {1267456, 37904, 7696}, {INT64_MAX, 47120, 9744}};
  constexpr int64_t kEarliestBorder = 65264;
  constexpr int64_t kEccBlockMask = 15;

  // Goes to the next multiple of 16 above the last block: 100000 gives 100016. After session 1 the
  // result is then 100016 + 28688 = 128704, after a later one 100016 + 6160 = 106176.
  int64_t border = (last_block | kEccBlockMask) + 1;
  if (border >= 0) border = std::max(border, kEarliestBorder);
  // A border equal to `last_start` still belongs to that zone, and the INT64_MAX row guarantees a
  // match.
  const Zone& zone = *std::ranges::lower_bound(kZones, border, {}, &Zone::last_start);
  return border + (session == 1 ? zone.first_gap : zone.later_gap);
}

bool TrackInfoCanBeCompressed(const CTrackInfo& disc) {
  for (int32_t index = 1; index < disc.GetTrackCount(); ++index) {
    const int32_t previous = index - 1;
    // Only neighbours in one session are compared, so a session's lone track passes untested, even
    // an audio track.
    if (disc.GetTrackSession(index) != disc.GetTrackSession(previous)) continue;
    const int64_t end = int64_t{disc.GetTrackStart(previous)} + disc.GetTrackLength(previous);
    if (disc.IsAudioTrack(previous) || disc.IsAudioTrack(index)) return false;
    if (disc.GetTrackStart(index) != end) return false;
  }
  return true;
}

}  // namespace vorx
