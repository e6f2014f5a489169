/*
 * Describes the tracks of a disc and reads them from their source items, one open at a time.
 * Opening a track reports it to the shared guard, which first closes whichever other track is
 * open. An audio track must be described before it is read, because the description fixes the
 * length that reading then delivers exactly.
 */
#include "modules/generator/generator_tracks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/cd/sub_channel_numbers.h"
#include "support/errors/text_error.h"

namespace vorx::generator {
namespace {

constexpr uint32_t kAudioBlockSize = 2352;
constexpr uint32_t kShortestAudioTrack = 300;  // blocks: 4 seconds
// The stages of an audio item's chain pass at most this much at once.
constexpr uint32_t kLargestAudioRead = 65536;
// Index 1 and at most 98 marks after it.
constexpr int32_t kLastIndex = 99;

std::u16string TrackText(uint8_t number, std::u16string_view what) {
  std::u16string text = u"Audio track ";
  for (char digit : std::to_string(number)) text += static_cast<char16_t>(digit);
  return text + u" " + std::u16string(what);
}

// Leaves out the indexes after index 0 that have no length, and more than the disc can number.
void CompactIndexes(TrackProperties& track) {
  // The array bounds the loop even if the source names a higher last index.
  const int32_t last = std::min(track.last_index, TrackProperties::kIndexCount - 1);
  int32_t kept = 0;
  for (int32_t index = 1; index <= last; ++index) {
    const uint32_t length = track.index_blocks[index];
    // Cleared before the length is stored again, as both places may be the same. Lengths of 0,
    // 500, 0 and 200 for indexes 1 to 4 become 500 and 200, with last_index 2.
    track.index_blocks[index] = 0;
    if (length == 0) continue;
    if (kept < kLastIndex) {
      track.index_blocks[++kept] = length;
    } else {
      // What exceeds the last index is added to it, so the track's total length stays the same.
      track.index_blocks[kLastIndex] += length;
    }
  }
  // A track without any length still keeps index 1, which Describe() then lengthens.
  track.last_index = std::max(kept, 1);
}

}  // namespace

void OpenTrackGuard::Opened(CTransferItem& track) {
  if (open_ != &track) CloseAny();
  open_ = &track;
}

void OpenTrackGuard::Closed(const CTransferItem& track) {
  // Closing a track that is no longer the registered one must not make the guard forget the one
  // that is.
  if (open_ == &track) open_ = nullptr;
}

void OpenTrackGuard::CloseAny() {
  if (open_) open_->Close();
  open_ = nullptr;
}

bool DiscTrack::OpenSource() {
  // Comes before the source opens; otherwise two sources would be open at once.
  guard_.Opened(*this);
  open_ = source_.Open();
  if (!open_) guard_.Closed(*this);
  return open_;
}

void DiscTrack::Close() {
  guard_.Closed(*this);
  // The flag lets Close() be called repeatedly while the source is closed once per opening.
  if (open_) source_.Close();
  open_ = false;
}

bool AudioTrack::Describe() {
  TrackProperties track;
  if (!source().GetTrackInfo(track) || track.last_index < 1 || track.delivers_pregap) {
    AddVisibleError(TrackText(number_, u"has no description of an audio track."));
    return false;
  }
  // A free-style record's data track keeps the blocks of its mode.
  const bool audio = GetTrackModeDataKind(track.mode) == TrackDataKind::Audio;
  const int32_t block_size = GetTrackModeBlockSize(track.mode);
  if (!audio && block_size <= 0) {
    AddVisibleError(TrackText(number_, u"has no description of an audio track."));
    return false;
  }
  const std::string isrc(track.isrc.begin(), std::find(track.isrc.begin(), track.isrc.end(), '\0'));
  if (!isrc.empty() && !cd::IsIsrc(isrc)) {
    AddVisibleError(TrackText(number_, u"has an ISRC that is not one."));
    return false;
  }
  CompactIndexes(track);
  const uint64_t blocks = SumIndexLengthsAfterIndex0(track);
  if (blocks < kShortestAudioTrack) {
    // The last index takes the missing blocks: with 120 and 100 blocks, the second grows by 80 to
    // 180. Read() fills them with silence when the source has no more.
    track.index_blocks[track.last_index] += static_cast<uint32_t>(kShortestAudioTrack - blocks);
  }
  track.track_number = number_;
  track.block_size = audio ? kAudioBlockSize : static_cast<uint32_t>(block_size);
  SetTrackInfo(track);
  SetTrackNumber(number_);
  length_ = SumIndexLengthsAfterIndex0(track) * track.block_size;
  return true;
}

// Answers with the description stored by Describe(), not with the source's own.
bool AudioTrack::GetTrackInfo(TrackProperties& track) { return CTransferItem::GetTrackInfo(track); }

bool AudioTrack::Open() {
  position_ = 0;
  source_ended_ = false;
  return OpenSource();
}

bool AudioTrack::Read(void* buffer, uint32_t size, uint32_t* read) {
  if (!read || (!buffer && size > 0)) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  // Never reaches past the described length; at the end wanted is 0 and the call succeeds with no
  // bytes.
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(size, length_ - position_));
  uint32_t done = 0;
  while (done < wanted && !source_ended_) {
    const uint32_t piece = std::min(kLargestAudioRead, wanted - done);
    uint32_t got = 0;
    if (!source().Read(out + done, piece, &got)) {
      *read = done;
      return false;
    }
    done += std::min(got, piece);
    // A short piece marks the end for later calls too, so the source is not asked again. A request
    // for 100000 bytes is read as 65536 and 34464.
    source_ended_ = got < piece;
  }
  std::memset(out + done, 0, wanted - done);
  position_ += wanted;
  *read = wanted;
  return true;
}

}  // namespace vorx::generator
