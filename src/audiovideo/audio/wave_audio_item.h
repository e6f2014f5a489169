// The audio track of a PCM WAV file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audiovideo/audio/audio_item.h"
#include "foundation/files/pfile.h"
#include "support/errors/error.h"

namespace vorx {

// Their texts are in the message file.
enum class WaveItemError : int32_t {
  OutOfMemory = -1,
  CannotOpen = -2,
  MissingChunk = -3,  // of "RIFF" with "WAVE", "fmt " or "data"
  ReadFailed = -4,    // a read, seek or chunk step
  NotPcm = -5,
  NotAccepted = -6,  // no conversion to CD audio
  NotScanned = -7,
  BadArguments = -8,
};

class CWaveAudioItemError : public CVorxError {
 public:
  CWaveAudioItemError(int32_t source_line, WaveItemError code);
  std::u16string GetTypeName() const override { return u"WAVEAUDIOITEM"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }
};

// A WAV file of 11025, 22050 or 44100 Hz, 8 or 16 bits, 1 or 2 channels, read as CD audio by
// repeating samples. 48000 Hz passes the format check but has no conversion, so a file of that
// rate never scans: it is refused as shorter than 2 seconds.
//
// One thread at a time; with a cross-fade ReadSamples() and SeekBytes() run on the reader thread
// while the thread that burns reads the chain.
class CWaveAudioItem : public CAbstractAudioItem {
 public:
  explicit CWaveAudioItem(std::u16string_view path);
  ~CWaveAudioItem() override;

  // Takes another file, which must be scanned again.
  void BindFile(std::u16string_view path);
  // Checks the file's chunks and format and sets the range to the whole file, or cuts it to the
  // file. False, with an entry, for a file that cannot be read as CD audio or is shorter than 2 s.
  bool ScanSource() override;
  bool IsValid() const override { return scanned_; }

  MediaKindTag GetKindTag() const override { return MediaKindTag::Wave; }
  bool IsPluginItem() const override { return false; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override { return nullptr; }
  CTransferItem* GetNextItem() override { return next_; }
  void SetNextItem(CTransferItem* next) override { next_ = next; }

  bool Open() override;
  void Close() override;
  bool SeekBytes(uint64_t byte) override;
  int32_t ReadSamples(void* buffer, uint32_t size, uint32_t* read) override;
  uint32_t GetSizeInBlocks() const override;
  bool GetTrackInfo(TrackProperties& track) override;

  // No caching policy is given, so the file is never copied before a burn.
  bool PrepareRead() override { return true; }
  bool WantsCaching() override { return false; }
  bool ReadTags() override { return false; }  // a WAV file has none

  // The pause before the track.
  CRational GetStartPosition() const override { return CRational::FromFrames(pause_); }
  CRational GetEndPosition() const override { return CRational::FromFrames(last_pause_); }
  void SetPositions(CRational pause) override;
  void SetPauseFrames(int32_t frames) { SetPositions(CRational::FromFrames(frames)); }

  std::u16string_view GetFileName() const override { return path_; }
  std::u16string_view GetDisplayName() const { return display_name_; }
  std::u16string_view GetTitle() const override { return title_; }
  std::u16string_view GetCdTextTitle() const override { return title_; }
  void SetCdTextTitle(std::u16string_view title) override { title_ = title; }
  std::u16string_view GetCdTextPerformer() const override { return artist_; }
  void SetCdTextPerformer(std::u16string_view artist) override { artist_ = artist; }
  std::u16string_view GetAlbumText() const override { return album_; }
  void SetAlbumText(std::u16string_view text) override { album_ = text; }
  std::u16string_view GetFormatText() const override { return display_name_; }
  AudioFormat GetAudioFormat() const override { return format_; }
  // The first 12 characters.
  std::string GetISRC() const override { return isrc_; }
  void SetISRC(std::string_view isrc) override;
  int32_t* GetTrackFlagWord() override { return &track_flags_; }

 private:
  bool CheckFile(PFile& file);
  bool OpenFile();

  std::u16string path_;
  std::u16string display_name_;
  int32_t pause_ = kStandardPauseBlocks;
  int32_t last_pause_ = kStandardPauseBlocks;
  AudioFormat format_;
  int32_t block_align_ = 0;
  std::u16string title_;
  std::u16string artist_;
  std::u16string album_;
  int32_t track_flags_ = 0;
  uint64_t data_offset_ = 0;
  uint64_t data_size_ = 0;
  uint64_t cd_size_ = 0;
  uint32_t size_factor_ = 1;    // CD bytes per source byte
  uint64_t read_position_ = 0;  // source bytes of the data chunk consumed
  std::vector<uint8_t> source_bytes_;
  std::vector<uint8_t> converted_bytes_;
  std::vector<uint8_t> carry_;  // CD audio of the last source frame that a read did not take
  std::unique_ptr<PFile> file_;
  bool scanned_ = false;
  std::string isrc_;
  CTransferItem* next_ = nullptr;
};

}  // namespace vorx
