// An audio track whose CD audio is a pattern in memory, for the item's and the chain's tests.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>

#include "audiovideo/audio/audio_item.h"
#include "foundation/bytes/endian.h"
#include "support/errors/text_error.h"

namespace vorx::test {

// The 16-bit value number `index` of the pattern: every value differs from its neighbours, and
// the extremes occur.
inline int16_t PatternSample(uint64_t index, uint32_t seed) {
  // The arithmetic is unsigned, so it wraps without undefined behaviour, and the cast keeps the
  // low 16 bits of the shifted result. Seed 3 gives 3 * 40503 = 121509 at index 0, and 121509 >> 7
  // is 949.
  return static_cast<int16_t>((index * 2654435761u + seed * 40503u) >> 7);
}

// Bytes are computed from their absolute position in the track, so a read gives the same data
// after any seek and however it is split. position_ is the one piece of state that ReadSamples and
// SeekBytes share; neither locks it.
class MemoryAudioItem final : public CAbstractAudioItem {
 public:
  MemoryAudioItem(uint32_t frames, uint32_t seed) : frames_(frames), seed_(seed) {
    // The range covers the whole source until a test narrows it.
    SetRange(CRational::FromFrames(0), CRational::FromFrames(static_cast<int32_t>(frames)));
  }
  // EndUse is called here because in the base class's destructor virtual calls would no longer
  // reach the overrides of this class.
  ~MemoryAudioItem() override { EndUse(); }

  // The source fails once this many bytes have been read from it.
  void FailAt(uint64_t byte) { fail_at_ = byte; }
  // Called before each read of the source, on the thread that reads it.
  std::function<void()> before_read;
  // Counts failed and empty reads too. It is atomic because the reading thread need not be the one
  // that looks at the count.
  std::atomic<int> reads = 0;

  int32_t ReadSamples(void* buffer, uint32_t size, uint32_t* read) override {
    ++reads;
    if (before_read) before_read();
    *read = 0;
    // Widened before the multiplication, as the product of a large frame count and 2352 does not
    // fit in 32 bits.
    const uint64_t total = uint64_t{frames_} * kCdFrameBytes;
    if (position_ >= fail_at_) {
      AddTextError(u"The pattern cannot be read", u"MemoryAudioItem", __LINE__);
      return -1;
    }
    // A read that crosses the failure point is cut short and succeeds; the next one fails. With
    // FailAt(100000), 4000 bytes asked for at 99000 give 1000, and then comes -1. At the end of
    // the track a read succeeds with 0 bytes.
    const uint64_t end = std::min({total, position_ + size, fail_at_});
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint64_t at = position_; at < end; ++at) {
      // The value is split by hand, low byte first, so a read may begin or end in the middle of a
      // sample and the layout does not depend on the host.
      const uint16_t value = static_cast<uint16_t>(PatternSample(at / 2, seed_));
      *out++ = static_cast<uint8_t>(at % 2 == 0 ? value & 0xFF : value >> 8);
    }
    *read = static_cast<uint32_t>(end - position_);
    position_ = end;
    return 0;
  }
  bool SeekBytes(uint64_t byte) override {
    position_ = byte;
    return true;
  }
  uint32_t GetSizeInBlocks() const override { return frames_; }
  bool GetTrackInfo(TrackProperties& track) override {
    FillAudioTrackInfo(track, isrc_);
    return true;
  }

  MediaKindTag GetKindTag() const override { return MediaKindTag::Callback; }
  bool IsPluginItem() const override { return false; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override { return nullptr; }
  CTransferItem* GetNextItem() override { return next_; }
  void SetNextItem(CTransferItem* next) override { next_ = next; }
  std::u16string_view GetFileName() const override { return {}; }
  bool ScanSource() override { return true; }
  bool IsValid() const override { return true; }
  bool PrepareRead() override { return true; }
  bool ReadTags() override { return false; }
  // One stored pause serves as both start and end position, and SetPositions changes the two
  // together.
  CRational GetStartPosition() const override { return pause_; }
  CRational GetEndPosition() const override { return pause_; }
  void SetPositions(CRational pause) override { pause_ = pause; }
  std::u16string_view GetTitle() const override { return title_; }
  std::string GetISRC() const override { return isrc_; }
  void SetISRC(std::string_view isrc) override { isrc_ = isrc; }
  std::u16string_view GetCdTextPerformer() const override { return artist_; }
  void SetCdTextPerformer(std::u16string_view text) override { artist_ = text; }
  std::u16string_view GetCdTextTitle() const override { return title_; }
  void SetCdTextTitle(std::u16string_view text) override { title_ = text; }
  std::u16string_view GetAlbumText() const override { return album_; }
  void SetAlbumText(std::u16string_view text) override { album_ = text; }
  std::u16string_view GetFormatText() const override { return u"pattern"; }
  AudioFormat GetAudioFormat() const override { return kCdAudioFormat; }
  int32_t* GetTrackFlagWord() override { return &flags_; }

 private:
  const uint32_t frames_;
  const uint32_t seed_;
  uint64_t position_ = 0;
  // The largest value means that the source does not fail.
  uint64_t fail_at_ = std::numeric_limits<uint64_t>::max();
  CTransferItem* next_ = nullptr;
  CRational pause_ = CRational::FromFrames(kStandardPauseBlocks);
  std::string isrc_;
  std::u16string title_, artist_, album_;
  int32_t flags_ = 0;
};

// The whole track, as a compilation reads it: open, read in pieces of `piece`, close.
inline bool ReadTrack(CAbstractAudioItem& item, std::vector<uint8_t>& bytes,
                      uint32_t piece = 2352 * 27) {
  // The effective ends already include the range and the successor's fade, so this can be less
  // than the source holds.
  const uint64_t length =
      item.TimeToBytes(item.GetEffectiveEnd()) - item.TimeToBytes(item.GetEffectiveStart());
  // Sized and cleared in advance: a track that ends early leaves zeros at the tail, and the size
  // of `bytes` does not show it.
  bytes.assign(length, 0);
  if (!item.Open()) return false;
  for (uint64_t at = 0; at < length;) {
    uint32_t read = 0;
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(piece, length - at));
    if (!item.Read(&bytes[at], wanted, &read)) {
      item.Close();
      return false;
    }
    // Without this a source that has nothing more to give would keep the loop going for ever. The
    // result is still true.
    if (read == 0) break;
    at += read;
  }
  item.Close();
  return true;
}

// The index counts single 16-bit values, so each stereo frame takes up two of them.
inline int16_t SampleOf(const std::vector<uint8_t>& bytes, size_t index) {
  return static_cast<int16_t>(ReadLittleEndian16(&bytes[index * 2]));
}

}  // namespace vorx::test
