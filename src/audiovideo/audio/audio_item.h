// The audio track of an audio CD: what WAV files, decoded files and callers' tracks share.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/compilation/cd_text_info.h"
#include "contracts/compilation/media_item.h"
#include "support/threads/clock.h"

namespace vorx {

class CAbstractAudioFilter;
class CAudioChain;

// CD audio: 44100 Hz, 16-bit signed little-endian samples, left then right.
inline constexpr int32_t kCdSampleRate = 44100;
inline constexpr int32_t kCdBitsPerSample = 16;
inline constexpr int32_t kCdChannels = 2;
inline constexpr int32_t kCdFrameBytes = 2352;  // one CD frame, 588 stereo frames
inline constexpr int32_t kCdBytesPerSecond = 176400;
inline constexpr int32_t kStereoFrameBytes = 4;
// Every audio track lasts at least 4 seconds.
inline constexpr int32_t kMinimumTrackFrames = 300;
// A track has index 1 and at most 98 marks after it.
inline constexpr size_t kMaxIndexMarks = 98;

struct AudioFormat {
  int32_t sample_rate = 0;
  int32_t bits_per_sample = 0;
  int32_t channels = 0;

  bool operator==(const AudioFormat&) const = default;
};
inline constexpr AudioFormat kCdAudioFormat{kCdSampleRate, kCdBitsPerSample, kCdChannels};

// Whole CD frames of a time value, truncated; -1 for the invalid value.
inline int32_t ToCdFrames(CRational time) { return time.ToRate(CRational::kCdFramesPerSecond); }

// The audio CD that a track was read from.
class CAudioCDStamp {
 public:
  struct CTrackEntry {
    uint32_t words[3] = {};
    bool operator==(const CTrackEntry&) const = default;
  };

  std::vector<CTrackEntry>& Entries() { return entries_; }
  const std::vector<CTrackEntry>& Entries() const { return entries_; }
  bool operator==(const CAudioCDStamp&) const = default;

  // The entry count, then the entries, in little-endian words.
  std::vector<uint8_t> Flatten() const;

 private:
  std::vector<CTrackEntry> entries_;
};

// An audio track. Every time value it stores is in CD frames ({count, 75, 1}).
//
// A compilation drives it in this order: PrepareFilters() once before the transfer; for each pass
// Open(), Read() until the track's length is read, Close(); finally ResetReader(). The lengths come
// from GetEffectiveStart(), GetEffectiveEnd() and GetTrackInfo(). Everything leaves as CD audio.
//
// The operations run on the thread that burns. A track with a cross-fade reads its source on a
// reader thread of its own (see audio_chain.h): SeekBytes() and, for the fade, ReadSamples() of
// such an item run on that worker thread; the rest of the track is read on the thread that burns
// unless ReadsOnOneThread() says otherwise. A caller-fed item's callback thus runs on the worker
// thread throughout, not the caller's.
//
// Names of older interfaces of this class live on in the media item's slots:
//   BeginTransfer, ReadData, EndTransfer = Open, Read, Close
//   GetTrackProperties                   = GetTrackInfo
//   UnprepareFilters                     = ResetReader
//   NeedsCaching                         = PrepareRead (always true; WantsCaching() then answers)
//   GetPause, GetLastPause, SetPause     = GetStartPosition, GetEndPosition, SetPositions
//   SetRange                             = the media item's range setter, here SetRange()
//   GetTrackArtist, SetTrackArtist       = GetCdTextPerformer, SetCdTextPerformer
//   GetTrackTitle, SetTrackTitle         = GetCdTextTitle, SetCdTextTitle
// SeekBytes() is an operation of its own and does not take the place of ReadTags(): the decoded
// items read their tags through ReadTags(), and the form of PrepareFilters() with a context is the
// plain PrepareFiltersWith(), so that no slot of the media item changes its meaning.
class CAbstractAudioItem : public CAbstractMediaItem {
 public:
  CAbstractAudioItem();
  ~CAbstractAudioItem() override;
  CAbstractAudioItem(const CAbstractAudioItem&) = delete;
  CAbstractAudioItem& operator=(const CAbstractAudioItem&) = delete;

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::AudioItem || CAbstractMediaItem::IsKindOf(kind);
  }

  // The transfer. Open() starts the filter chain when the filters are prepared. Read() fails
  // when the source fails, the caller aborts or a stage of the chain times out: a track is never
  // cut short silently. Close() keeps the end of the track that the next one fades over.
  bool Open() override;
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override;

  // Drops the filters that cannot work and prepares the active ones. False when one refuses.
  bool PrepareFiltersWith(intptr_t context);
  bool PrepareFilters() override { return PrepareFiltersWith(0); }
  // Stops the chain, and drops the end of the track before that was kept for this one's fade.
  bool ResetReader() override;
  bool HasActiveFilter() const;
  bool CheckFilters() override { return HasActiveFilter(); }
  // Every audio track reads through its filter chain.
  bool IsDirectRead() const { return false; }

  bool IsEmptyAudio() const override { return true; }
  uint64_t GetDataSize() const override { return 0; }  // the track record gives the length
  bool GetFilterFlag() const override { return filter_flag_; }
  void SetFilterFlag(bool flag) { filter_flag_ = flag; }

  // Positions the source at a byte of its CD audio (as the chain's first stage reads it). May run
  // on a reader thread.
  virtual bool SeekBytes(uint64_t byte) = 0;
  // Reads the source's CD audio from where it stands. -1 with an error entry on failure, else 0;
  // a count of 0 is the end of the source. May run on a reader thread.
  virtual int32_t ReadSamples(void* buffer, uint32_t size, uint32_t* read) = 0;
  // Whether the reads of a track that fades in stay on its reader thread to the end, rather than
  // moving to the thread that burns after the fade. Never at the same time either way.
  virtual bool ReadsOnOneThread() const { return false; }

  // Times and bytes: count × 176400 / rate, truncated, in 64 bits; and whole CD frames back.
  uint64_t TimeToBytes(CRational time) const override;
  CRational BytesToTime(uint64_t bytes) const override;

  // The part of the source that is written.
  CRational GetEffectiveStart() const override { return GetStartTime(); }
  CRational GetEffectiveEnd() const override;
  CRational GetStartTime() const override;  // start, at most end − 4 s, never below 0
  CRational GetRangeStart() const { return start_; }
  CRational GetRangeEnd() const { return end_; }
  // False, changing nothing, when start > end or end passes the source.
  virtual bool SetRange(CRational start, CRational end);
  // The end, at least 4 s after the start, but not past the source.
  CRational GetClampedEnd() const;
  CRational GetDuration() const;  // of the source
  // Over the end of the previous track. Never longer than this item's range.
  bool SetCrossFadeLength(int32_t count, int32_t rate, int32_t flag);
  CRational GetCrossFadeLength() const { return cross_fade_; }
  CRational GetEffectiveCrossFade() const;

  // The pause before the track; GetLastPause() keeps the last pause that was not zero.
  CRational GetPause() const { return GetStartPosition(); }
  CRational GetLastPause() const { return GetEndPosition(); }
  void SetPause(CRational pause) { SetPositions(pause); }

  // Texts.
  std::u16string_view GetTrackArtist() const { return GetCdTextPerformer(); }
  void SetTrackArtist(std::u16string_view artist) { SetCdTextPerformer(artist); }
  std::u16string_view GetTrackTitle() const { return GetCdTextTitle(); }
  void SetTrackTitle(std::u16string_view title) { SetCdTextTitle(title); }
  virtual std::u16string_view GetAlbumText() const = 0;
  virtual void SetAlbumText(std::u16string_view text) = 0;
  virtual std::u16string_view GetFormatText() const = 0;
  // Of the source, before it became CD audio.
  virtual AudioFormat GetAudioFormat() const = 0;
  // Keeps a copy; with a track number 1..count takes the track's title and artist and the album
  // text "artist - title" from it. False for null.
  bool SetCDText(const CAbstractCDTextInfo* text);
  const CAbstractCDTextInfo* GetCDText() const { return cd_text_.get(); }
  bool SetCDTextTrackNumber(int32_t number);  // 1-based
  int32_t GetCDTextTrackNumber() const { return cd_text_track_; }

  // The track's flag word: non-zero marks it as free to copy.
  virtual int32_t* GetTrackFlagWord() = 0;
  // The word of the caller's track record; a non-zero word ends the track a pause early.
  void SetTrackRecordWord(int32_t word) { record_word_ = word; }
  int32_t GetTrackRecordWord() const { return record_word_; }

  // Index marks after index 1, as positions in the source. Sorted; repeats and marks at or before
  // the start or at or after the end are left out of the track record. False, keeping the old
  // marks, for more than 98.
  bool SetIndexMarks(std::vector<CRational> marks);
  bool AddIndexMark(CRational mark);
  const std::vector<CRational>& GetIndexMarks() const { return index_marks_; }

  // What the caller stored about the source; kept and handed back unchanged.
  bool SetSourceStamp(const CAudioCDStamp* stamp);
  const CAudioCDStamp* GetSourceStamp() const { return source_stamp_.get(); }
  bool SetSourceDescription(const char16_t* text, int32_t a, int32_t b);
  std::u16string_view GetSourceDescription(int32_t* a, int32_t* b) const;
  void SetSecondText(const char16_t* text);
  std::u16string_view GetSecondText() const { return second_text_; }
  int32_t GetAuxWord() const { return aux_word_; }
  void SetAuxWord(int32_t word) { aux_word_ = word; }
  int32_t GetSecondAuxWord() const { return second_aux_word_; }
  bool SetSecondAuxWord(int32_t word);

  // The filters, which the item owns. Each is known by its GetId().
  void AddFilter(std::unique_ptr<CAbstractAudioFilter> filter);
  bool RemoveFilter(uint32_t id);
  CAbstractAudioFilter* FindFilter(uint32_t id) const;
  int32_t IndexOfFilter(uint32_t id) const;  // -1 when absent
  // Puts a copy of `filter` in the place of the filter with its id. False when there is none or
  // the filter cannot be copied.
  bool ReplaceFilter(const CAbstractAudioFilter& filter);
  // Appends the filters' settings at `buffer`, moving it on and lowering `room`: a tag of "NONE"
  // without filters, one filter's own block, or a tag of "MULT" with the total size in front of
  // several blocks. A part that does not fit is left out. Answers the bytes written.
  size_t SerializeFilters(uint8_t*& buffer, size_t& room) const;
  size_t GetFilterCount() const { return filters_.size(); }
  bool FiltersPrepared() const { return filters_prepared_; }

  // How long a stage of the chain waits for the next one to take its audio before the track fails.
  void SetChainWriteTimeout(Milliseconds timeout) { chain_write_timeout_ = timeout; }

 protected:
  // The audio track's description: audio without pre-emphasis, the flag word's copy permission,
  // the ISRC, the record word, and one length per index: the pause, index 1 up to the first mark,
  // and so on up to the effective end. Every track lasts at least 4 seconds.
  void FillAudioTrackInfo(TrackProperties& track, std::string_view isrc);

  // For derived items' destructors: ends a transfer under way and stops the chain, while the
  // derived part still stands.
  void EndUse();

 private:
  friend class CAudioChain;

  bool StartChain(CRational start);
  void StopChain();
  void CaptureTail();
  // One piece from the chain, or from ReadSamples() without one: -1 on failure.
  int32_t ReadPiece(void* buffer, uint32_t size, uint32_t* read);
  // Until `size` bytes or the end.
  bool ReadFully(uint8_t* buffer, uint32_t size, uint32_t* read);

  int32_t record_word_ = 0;
  CRational start_ = CRational::FromFrames(0);
  CRational end_ = CRational::FromFrames(0);
  CRational cross_fade_ = CRational::FromFrames(0);
  bool filter_flag_ = true;
  std::unique_ptr<CAudioCDStamp> source_stamp_;
  int32_t aux_word_ = 0;
  int32_t source_a_ = 0;
  int32_t source_b_ = 0;
  std::u16string source_text_;
  std::u16string second_text_;
  int32_t second_aux_word_ = 0;
  std::vector<CRational> index_marks_;
  std::vector<std::unique_ptr<CAbstractAudioFilter>> filters_;
  std::unique_ptr<CAudioChain> chain_;
  Milliseconds chain_write_timeout_;
  bool filters_prepared_ = false;
  bool open_ = false;
  uint64_t delivered_ = 0;  // by Read() since Open()
  std::unique_ptr<CAbstractCDTextInfo> cd_text_;
  int32_t cd_text_track_ = 0;
};

}  // namespace vorx
