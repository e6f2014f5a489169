// The tracks whose bytes come from the caller of VorxBurn: audio through its callbacks, and the
// tracks of a free-style disc, which may also be data, from callbacks or a file of raw blocks.
#pragma once

#include <memory>

#include "audiovideo/audio/wave_audio_item.h"
#include "foundation/files/pfile.h"
#include "vorx/burn.h"

namespace vorx {

using AudioCallbacks = decltype(VORX_DATA_EXCHANGE::data.callbacks);

// CD audio from the caller's callbacks, `length` CD frames long.
//
// The callbacks run on the thread that reads the track: the thread that burns, or the reader thread
// of a track that fades over the one before it (see audio_chain.h). A read that answers 0 bytes
// while the end function does not say that the data has ended, or more bytes than were asked for,
// fails the track, as does the abort function's non-zero answer: a track is never cut short or
// overrun silently.
class CCallbackAudioItem : public CWaveAudioItem {
 public:
  CCallbackAudioItem();
  CCallbackAudioItem(const AudioCallbacks& callbacks, uint32_t length);
  ~CCallbackAudioItem() override;

  // Valid with a read function and at least 4 seconds.
  bool ScanSource() override { return IsValid(); }
  bool IsValid() const override;

  // Those of every audio track, not those of a WAV file.
  bool Open() override { return CAbstractAudioItem::Open(); }
  void Close() override { CAbstractAudioItem::Close(); }
  // The caller's data has no positions; the chain only ever starts it at its beginning.
  bool SeekBytes(uint64_t) override { return true; }
  // Zero-fills the buffer first, so that what the caller did not deliver is silence.
  int32_t ReadSamples(void* buffer, uint32_t size, uint32_t* read) override;
  // The caller's callbacks keep the one thread that the interface names for them.
  bool ReadsOnOneThread() const override { return true; }

  AudioFormat GetAudioFormat() const override { return kCdAudioFormat; }
  uint32_t GetSizeInBlocks() const override { return length_; }
  uint64_t GetDataSize() const override { return uint64_t{length_} * kCdFrameBytes; }
  bool SetRange(CRational, CRational) override { return false; }
  bool IsEmptyAudio() const override { return true; }
  MediaKindTag GetKindTag() const override { return MediaKindTag::Callback; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override;

 protected:
  const AudioCallbacks& callbacks() const { return callbacks_; }
  uint32_t length() const { return length_; }
  // For a length known only after construction.
  void SetLength(uint32_t length);

 private:
  bool Aborted() const;
  bool AtEnd() const;

  AudioCallbacks callbacks_{};
  uint32_t length_ = 0;
};

// A track of a free-style disc: audio or data in `mode`, from the caller's callbacks or from a file
// of raw blocks of the mode's size.
class CFreeStyleItem final : public CCallbackAudioItem {
 public:
  CFreeStyleItem(const AudioCallbacks& callbacks, uint32_t length, TRACKMODE mode, uint8_t control);
  // The length is the file's whole blocks.
  CFreeStyleItem(std::u16string_view path, TRACKMODE mode, uint8_t control);
  ~CFreeStyleItem() override;

  // A file-based track is valid when the file holds at least one whole block: a missing or empty
  // file is refused before anything is written, not found out when the track is read.
  bool IsValid() const override;
  bool Open() override;
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  bool GetTrackInfo(TrackProperties& track) override;
  uint64_t GetDataSize() const override;
  MediaKindTag GetKindTag() const override { return MediaKindTag::FreeStyle; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override;

  TRACKMODE GetMode() const { return mode_; }
  uint8_t GetControl() const { return control_; }

 private:
  uint64_t BlockSize() const;

  std::unique_ptr<PFile> file_;
  uint64_t file_read_ = 0;  // bytes since Open()
  TRACKMODE mode_;
  uint8_t control_;
};

}  // namespace vorx
