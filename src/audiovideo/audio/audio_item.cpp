/*
 * Delivers an audio track's samples and keeps its range, cross-fade, CD text, index marks and
 * filters. Read() goes through ReadFully() and ReadPiece(), which takes samples from the filter
 * chain when there is one and straight from ReadSamples() otherwise. Filters have to be prepared
 * before Open(), since only then does it position the source and build the chain. Close() saves
 * the stretch that the next track fades over before it stops the chain. Range positions are
 * rounded to CD frames when set, and the getters apply the limits that depend on other settings.
 */
#include "audiovideo/audio/audio_item.h"

#include <algorithm>

#include "audiovideo/audio/audio_chain.h"
#include "audiovideo/audio/audio_filter.h"
#include "audiovideo/audio/cross_fade_filter.h"
#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr uint32_t kTailPieceBytes = 32768;
constexpr uint8_t kCopyPermittedControl = 0x02;  // of the Q sub-channel's control nibble
constexpr size_t kIsrcLength = 12;

// The characters NONE and MULT, from the most significant byte down.
constexpr uint32_t kNoFiltersTag = 0x4E4F4E45;
constexpr uint32_t kSeveralFiltersTag = 0x4D554C54;
constexpr size_t kTagBytes = 8;  // the tag and the size

// Copies `bytes` when they fit.
size_t Append(uint8_t*& buffer, size_t& room, const std::vector<uint8_t>& bytes) {
  // A block that does not fit is left out whole, with the pointer and the room unchanged.
  if (bytes.size() > room) return 0;
  buffer = std::copy(bytes.begin(), bytes.end(), buffer);
  room -= bytes.size();
  return bytes.size();
}

std::vector<uint8_t> TagBlock(uint32_t tag, uint32_t size) {
  std::vector<uint8_t> block(kTagBytes);
  // Stored least significant byte first, so 0x4E4F4E45 becomes the bytes 45 4E 4F 4E.
  WriteLittleEndian32(&block[0], tag);
  WriteLittleEndian32(&block[4], size);
  return block;
}

CRational AtFrames(int32_t frames) { return CRational::FromFrames(frames); }

}  // namespace

CAbstractAudioItem::CAbstractAudioItem()
    : chain_write_timeout_(CFIFOBuffer::kDefaultWriteTimeout) {}

// Derived items end their use in their own destructors, while ReadSamples() still works.
CAbstractAudioItem::~CAbstractAudioItem() {
  chain_.reset();
  DropTailFor(*this);
}

// Close() may still read the tail, and the chain's threads may be inside ReadSamples(), so a
// derived destructor has to call this before its own members go.
void CAbstractAudioItem::EndUse() {
  if (open_) Close();
  if (chain_) StopChain();
}

bool CAbstractAudioItem::Open() {
  // CaptureTail() compares this count with the length of the effective range, so it has to start
  // from zero at each opening.
  delivered_ = 0;
  if (filters_prepared_ && !StartChain(GetEffectiveStart())) return false;
  open_ = true;
  return true;
}

// Reaching the end of the track is a success with a short count in `read`. False means bad
// arguments or a failed read, and the bytes obtained before a failure still count as delivered.
bool CAbstractAudioItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  if (!read) return false;
  *read = 0;
  if (!buffer && size > 0) return false;
  const bool read_all = ReadFully(static_cast<uint8_t*>(buffer), size, read);
  delivered_ += *read;
  return read_all;
}

void CAbstractAudioItem::Close() {
  // The tail is read through the chain, so it has to be captured before StopChain().
  if (open_) CaptureTail();
  open_ = false;
  if (chain_) StopChain();
}

int32_t CAbstractAudioItem::ReadPiece(void* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  if (!chain_) return ReadSamples(buffer, size, read);
  const int32_t got = chain_->Read(buffer, size);
  if (got < 0) {
    chain_->Stop();  // so that the reader threads' entries join ours
    return -1;
  }
  *read = static_cast<uint32_t>(got);
  return 0;
}

bool CAbstractAudioItem::ReadFully(uint8_t* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  // One call may give less than asked: the chain hands over at most 0x10000 bytes from a buffer,
  // so a request for 0x18000 takes at least two passes.
  while (*read < size) {
    uint32_t got = 0;
    if (ReadPiece(buffer + *read, size - *read, &got) != 0) return false;
    if (got == 0) break;
    *read += std::min(got, size - *read);
  }
  return true;
}

// Repeated calls do nothing until ResetReader() clears the flag. When a filter fails, the flag
// stays clear, so the next call prepares every active filter again, including those that had
// succeeded.
bool CAbstractAudioItem::PrepareFiltersWith(intptr_t context) {
  if (filters_prepared_) return true;
  std::erase_if(filters_, [](const auto& filter) { return !filter->IsUsable(); });
  for (const auto& filter : filters_) {
    if (filter->IsActive() && !filter->Prepare(*this, context)) return false;
  }
  filters_prepared_ = true;
  return true;
}

// After this, Open() builds no chain until the filters have been prepared again.
bool CAbstractAudioItem::ResetReader() {
  filters_prepared_ = false;
  if (chain_) StopChain();
  DropTailFor(*this);
  return true;
}

bool CAbstractAudioItem::HasActiveFilter() const {
  return std::any_of(filters_.begin(), filters_.end(),
                     [](const auto& filter) { return filter->IsActive(); });
}

bool CAbstractAudioItem::StartChain(CRational start) {
  if (start == CRational::Invalid()) start = GetEffectiveStart();
  std::erase_if(filters_, [](const auto& filter) { return !filter->IsUsable(); });
  const CRational fade = GetEffectiveCrossFade();
  // The fade is appended last, so it works on the output of the other filters. It belongs to this
  // one chain: StopChain() and the failure path below take it out again, or each opening would add
  // another.
  if (ToCdFrames(fade) != 0) {
    AddFilter(std::make_unique<CCrossFadeFilter>(static_cast<uint32_t>(TimeToBytes(fade)), *this));
  }
  // A source that cannot be positioned would deliver the wrong part of the track.
  if (!SeekBytes(TimeToBytes(start))) {
    RemoveFilter(kCrossFadeFilterId);
    return false;
  }
  // Without filters no chain is needed, as ReadPiece() then reads the item from the position just
  // set.
  if (filters_.empty()) return true;
  std::vector<CAbstractAudioFilter*> stages;
  for (const auto& filter : filters_) stages.push_back(filter.get());
  chain_ = std::make_unique<CAudioChain>(*this, chain_write_timeout_);
  if (chain_->Start(stages, start)) return true;
  StopChain();
  return false;
}

// The chain holds raw pointers to the filters, so its threads have to end before the fade filter
// is destroyed.
void CAbstractAudioItem::StopChain() {
  chain_.reset();
  RemoveFilter(kCrossFadeFilterId);
}

// What the chain still holds when the consumer has read up to the effective end is the stretch up
// to the clamped end, which the next track fades over. After a close anywhere else it is not.
void CAbstractAudioItem::CaptureTail() {
  if (!filters_prepared_) return;
  const CRational effective_end = GetEffectiveEnd();
  const CRational clamped_end = GetClampedEnd();
  // Equal ends mean that there is no stretch to hand over. This also covers a track without a
  // successor, so GetNextItem() below is not null.
  if (ToCdFrames(effective_end) == ToCdFrames(clamped_end)) return;
  // Any other count means that the next bytes to come are not the start of the tail.
  if (delivered_ != TimeToBytes(effective_end) - TimeToBytes(GetEffectiveStart())) return;
  // With a successor the effective end is not capped at the source's size and may lie past the
  // clamped end; the min() then gives a length of 0 where the unsigned subtraction would wrap. For
  // ends at frames 10000 and 9850 the length is two seconds, 352800 bytes, read as ten full pieces
  // and one of 25120.
  const uint64_t length =
      TimeToBytes(clamped_end) - std::min(TimeToBytes(clamped_end), TimeToBytes(effective_end));
  // Rounded down to whole 16-bit samples. The vector starts as zeros, which is what makes an
  // unfilled end silent.
  std::vector<uint8_t> samples(length / 2 * 2);
  for (size_t at = 0; at < samples.size();) {
    const uint32_t piece =
        static_cast<uint32_t>(std::min<size_t>(kTailPieceBytes, samples.size() - at));
    uint32_t got = 0;
    if (!ReadFully(&samples[at], piece, &got)) return;
    const bool last_piece = at + piece == samples.size();
    // A short last piece keeps its length; the rest of it is silence.
    if (got < piece && !last_piece) return;
    at += piece;
  }
  KeepTail(std::move(samples), GetNextItem());
}

uint64_t CAbstractAudioItem::TimeToBytes(CRational time) const {
  // Times at or before zero map to byte 0. Otherwise 150 frames at a rate of 75 give 150 * 176400
  // / 75 = 352800 bytes; the product is taken in 64 bits because it soon exceeds 32.
  if (time.GetCount() <= 0 || time.GetRate() <= 0) return 0;
  return static_cast<uint64_t>(int64_t{time.GetCount()} * kCdBytesPerSecond / time.GetRate());
}

CRational CAbstractAudioItem::BytesToTime(uint64_t bytes) const {
  // A partial frame is dropped: 5000 bytes are 2 frames of 2352.
  return AtFrames(static_cast<int32_t>(static_cast<int64_t>(bytes) / kCdFrameBytes));
}

// Moves the start back when the range is shorter than the minimum, but not below 0. If the minimum
// were 300 frames, a range from 900 to 1000 would start at 700.
CRational CAbstractAudioItem::GetStartTime() const {
  return AtFrames(
      std::max(0, std::min(ToCdFrames(start_), ToCdFrames(end_) - kMinimumTrackFrames)));
}

CRational CAbstractAudioItem::GetClampedEnd() const {
  // A short range is first extended to the minimum length and then cut at the size of the source,
  // so for a short source the size wins.
  const int32_t end = std::max(ToCdFrames(end_), ToCdFrames(start_) + kMinimumTrackFrames);
  return AtFrames(std::min<int64_t>(end, GetSizeInBlocks()));
}

CRational CAbstractAudioItem::GetEffectiveEnd() const {
  // The successor link is not const in the transfer item, though reading it changes nothing.
  CTransferItem* const next = const_cast<CAbstractAudioItem*>(this)->GetNextItem();
  if (!next) return GetClampedEnd();
  // The successor may be an item without audio, which has no fade. For an audio successor with a
  // fade of 150 frames, an end at 10000 becomes 9850, but the track keeps its minimum length.
  const auto* const next_audio = dynamic_cast<const CAbstractAudioItem*>(next);
  const int32_t fade = next_audio ? ToCdFrames(next_audio->GetEffectiveCrossFade()) : 0;
  return AtFrames(std::max(ToCdFrames(end_) - fade, ToCdFrames(start_) + kMinimumTrackFrames));
}

CRational CAbstractAudioItem::GetEffectiveCrossFade() const {
  // A fade cannot outlast the range: 150 frames on a range of 100 become 100.
  return AtFrames(
      std::max(0, std::min(ToCdFrames(cross_fade_), ToCdFrames(end_) - ToCdFrames(start_))));
}

CRational CAbstractAudioItem::GetDuration() const {
  return AtFrames(static_cast<int32_t>(GetSizeInBlocks()));
}

bool CAbstractAudioItem::SetRange(CRational start, CRational end) {
  // A refused range leaves the old one in place. An empty range passes, and GetClampedEnd() later
  // widens it as far as the source allows.
  if (ToCdFrames(start) > ToCdFrames(end) || ToCdFrames(end) > ToCdFrames(GetDuration()))
    return false;
  start_ = AtFrames(ToCdFrames(start));
  end_ = AtFrames(ToCdFrames(end));
  return true;
}

bool CAbstractAudioItem::SetCrossFadeLength(int32_t count, int32_t rate, int32_t flag) {
  // Stored without a limit, since the range may still change; GetEffectiveCrossFade() limits it on
  // each use.
  cross_fade_ = AtFrames(ToCdFrames(CRational(count, rate, flag)));
  return true;
}

bool CAbstractAudioItem::SetCDText(const CAbstractCDTextInfo* text) {
  if (!text) return false;
  cd_text_ = text->Clone();
  if (!cd_text_) return false;
  // Track numbers count from 1 and the text's tracks from 0. With a number outside the text, the
  // clone is kept but artist, title and album stay as they were.
  const int32_t track = cd_text_track_ - 1;
  if (track >= 0 && track < cd_text_->GetTrackCount()) {
    SetTrackArtist(cd_text_->GetTrackArtist(track));
    SetTrackTitle(cd_text_->GetTrackTitle(track));
    std::u16string album(cd_text_->GetAlbumArtist());
    album += u" - ";
    album += cd_text_->GetAlbumTitle();
    SetAlbumText(album);
  }
  return true;
}

// Does not apply text that is already set, so the number has to be set before SetCDText() to take
// effect there.
bool CAbstractAudioItem::SetCDTextTrackNumber(int32_t number) {
  cd_text_track_ = number;
  return true;
}

bool CAbstractAudioItem::SetIndexMarks(std::vector<CRational> marks) {
  // Counted before duplicates are merged, so a list over the limit is refused even if its distinct
  // marks would fit.
  if (marks.size() > kMaxIndexMarks) return false;
  for (CRational& mark : marks) mark = AtFrames(ToCdFrames(mark));
  // Sorting puts equal frames side by side, as std::unique() needs, and gives FillAudioTrackInfo()
  // its marks in ascending order.
  std::sort(marks.begin(), marks.end(),
            [](CRational a, CRational b) { return ToCdFrames(a) < ToCdFrames(b); });
  marks.erase(std::unique(marks.begin(), marks.end(),
                          [](CRational a, CRational b) { return ToCdFrames(a) == ToCdFrames(b); }),
              marks.end());
  index_marks_ = std::move(marks);
  return true;
}

bool CAbstractAudioItem::AddIndexMark(CRational mark) {
  // Works on a copy, so a refused mark leaves the present list untouched.
  std::vector<CRational> marks = index_marks_;
  marks.push_back(mark);
  return SetIndexMarks(std::move(marks));
}

void CAbstractAudioItem::FillAudioTrackInfo(TrackProperties& track, std::string_view isrc) {
  CTransferItem::GetTrackInfo(track);
  const bool copy_permitted = *GetTrackFlagWord() != 0;
  track.control = copy_permitted ? kCopyPermittedControl : 0;
  track.data_mode = copy_permitted ? TrackProperties::kCopyPermitted : 0;
  track.mode = TRM_AUDIO_NOPRE;
  track.block_size = kCdFrameBytes;
  track.isrc = {};
  // A longer code is cut to 12 characters; a shorter one leaves the rest as cleared above.
  std::copy_n(isrc.begin(), std::min(isrc.size(), kIsrcLength), track.isrc.begin());
  track.record_word = record_word_;

  const int32_t pause = ToCdFrames(GetPause());
  const int32_t start = ToCdFrames(GetEffectiveStart());
  const int32_t end = ToCdFrames(GetEffectiveEnd()) - (record_word_ != 0 ? pause : 0);
  // Entry 0 holds the pause and the later ones hold lengths, not positions. A track from 0 to
  // 10000 with marks at 3000 and 7000 gives 3000, 4000 and 3000 after the pause, and last_index is
  // 3. At most kMaxIndexMarks + 2 entries are filled.
  int32_t index = 0;
  track.index_blocks[index++] = static_cast<uint32_t>(pause);
  int32_t previous = start;
  for (const CRational& mark : index_marks_) {
    const int32_t at = ToCdFrames(mark);
    // A mark at or before the previous boundary, or at or past the end, would give an index
    // without length, so it is skipped.
    if (at <= previous || at >= end) continue;
    track.index_blocks[index++] = static_cast<uint32_t>(at - previous);
    previous = at;
  }
  track.index_blocks[index] = end > previous ? static_cast<uint32_t>(end - previous) : 0;
  // The last index takes up what a short track lacks to the minimum length.
  if (end - start < kMinimumTrackFrames) {
    track.index_blocks[index] += static_cast<uint32_t>(kMinimumTrackFrames - (end - start));
  }
  track.last_index = index;
}

// The entry count comes first, then the words of each entry in order, all little-endian; a stamp
// without entries gives four zero bytes.
std::vector<uint8_t> CAudioCDStamp::Flatten() const {
  constexpr size_t kWordBytes = 4;
  std::vector<uint8_t> flat(kWordBytes + entries_.size() * sizeof(CTrackEntry::words));
  WriteLittleEndian32(flat.data(), static_cast<uint32_t>(entries_.size()));
  uint8_t* at = flat.data() + kWordBytes;
  for (const CTrackEntry& entry : entries_) {
    for (uint32_t word : entry.words) {
      WriteLittleEndian32(at, word);
      at += kWordBytes;
    }
  }
  return flat;
}

bool CAbstractAudioItem::SetSourceStamp(const CAudioCDStamp* stamp) {
  if (!stamp) return false;
  source_stamp_ = std::make_unique<CAudioCDStamp>(*stamp);
  return true;
}

bool CAbstractAudioItem::SetSourceDescription(const char16_t* text, int32_t a, int32_t b) {
  if (!text) return false;
  source_b_ = b;
  source_text_ = text;
  source_a_ = a;
  return true;
}

std::u16string_view CAbstractAudioItem::GetSourceDescription(int32_t* a, int32_t* b) const {
  if (a) *a = source_a_;
  if (b) *b = source_b_;
  // The view owns no characters, so a caller should copy the text if it needs it after the next
  // SetSourceDescription().
  return source_text_;
}

void CAbstractAudioItem::SetSecondText(const char16_t* text) {
  if (text) second_text_ = text;
}

bool CAbstractAudioItem::SetSecondAuxWord(int32_t word) {
  second_aux_word_ = word;
  return true;
}

void CAbstractAudioItem::AddFilter(std::unique_ptr<CAbstractAudioFilter> filter) {
  // The order of adding is the order of the stages in the chain.
  if (filter) filters_.push_back(std::move(filter));
}

bool CAbstractAudioItem::RemoveFilter(uint32_t id) {
  const int32_t index = IndexOfFilter(id);
  if (index < 0) return false;
  filters_.erase(filters_.begin() + index);
  return true;
}

CAbstractAudioFilter* CAbstractAudioItem::FindFilter(uint32_t id) const {
  const int32_t index = IndexOfFilter(id);
  return index < 0 ? nullptr : filters_[static_cast<size_t>(index)].get();
}

bool CAbstractAudioItem::ReplaceFilter(const CAbstractAudioFilter& filter) {
  const int32_t index = IndexOfFilter(filter.GetId());
  // The copy takes over the old filter's place in the order; an unknown id or a failed clone
  // changes nothing.
  std::unique_ptr<CAbstractAudioFilter> copy = filter.Clone();
  if (index < 0 || !copy) return false;
  filters_[static_cast<size_t>(index)] = std::move(copy);
  return true;
}

size_t CAbstractAudioItem::SerializeFilters(uint8_t*& buffer, size_t& room) const {
  // No filters give a bare tag block whose size, 8, counts itself. A single filter is written as
  // its own block without a wrapper.
  if (filters_.empty()) return Append(buffer, room, TagBlock(kNoFiltersTag, kTagBytes));
  if (filters_.size() == 1) return Append(buffer, room, filters_.front()->Serialize());
  std::vector<std::vector<uint8_t>> blocks;
  // The size covers the header as well: blocks of 20 and 30 bytes give 58.
  size_t total = kTagBytes;
  for (const auto& filter : filters_) {
    blocks.push_back(filter->Serialize());
    total += blocks.back().size();
  }
  size_t written = Append(buffer, room, TagBlock(kSeveralFiltersTag, static_cast<uint32_t>(total)));
  for (const auto& block : blocks) written += Append(buffer, room, block);
  return written;
}

int32_t CAbstractAudioItem::IndexOfFilter(uint32_t id) const {
  for (size_t index = 0; index < filters_.size(); ++index) {
    // The first match wins when several filters share an id.
    if (filters_[index]->GetId() == id) return static_cast<int32_t>(index);
  }
  return -1;
}

}  // namespace vorx
