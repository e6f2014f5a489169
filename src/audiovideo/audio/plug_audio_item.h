// The audio track of a file that a decoder of the audio plug-in manager (kelaudioplug) reads.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audiovideo/audio/audio_item.h"
#include "contracts/audio/audio_plugins.h"
#include "support/errors/error.h"

namespace vorx {

// Codes 0 to -7 belong to the class; every one but Ok is fatal.
enum class PlugItemError : int32_t {
  Ok = 0,
  Failed = -1,  // the manager or a decoder refused; the text says what
};

class CPlugAudioItemError : public CVorxError {
 public:
  // `detail` is usually the path of the file.
  CPlugAudioItemError(int32_t source_line, PlugItemError code, std::u16string text,
                      std::u16string detail);
  std::u16string GetTypeName() const override { return u"PLUGAUDIOITEM"; }
  // The text, or for none a text that says whether the file was there; then "(detail)".
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }

 private:
  std::u16string text_;
  std::u16string detail_;
};

// The interfaces of one decoder object that the item talks through. It is complete when the
// object, its control, description and info interfaces, the plug-in that made it, and its decoder,
// extras and seek interfaces are all there; the two text interfaces are optional.
class CDecoderBundle {
 public:
  // Releases what was held and queries everything of `object`, which gets a reference of its own.
  void Set(audio::IUnknownBase* object);
  // The decoder's interfaces first, then the object's, each in the reverse of the order of Set.
  void Release();
  bool IsComplete() const;

  audio::IUnknownBase* object() const { return object_.get(); }
  audio::IControl* control() const { return control_.get(); }
  audio::IDescription* description() const { return description_.get(); }
  audio::IInfo* info() const { return info_.get(); }
  audio::IDecoder* decoder() const { return decoder_.get(); }
  audio::IExtras* extras() const { return extras_.get(); }
  audio::ITexts* texts() const { return texts_.get(); }
  audio::IWideTexts* wide_texts() const { return wide_texts_.get(); }
  audio::ISeek* seek() const { return seek_.get(); }

 private:
  audio::ComPtr<audio::IUnknownBase> object_;
  audio::ComPtr<audio::IControl> control_;
  audio::ComPtr<audio::IDescription> description_;
  audio::ComPtr<audio::IInfo> info_;
  audio::ComPtr<audio::IUnknownBase> plugin_;
  audio::ComPtr<audio::IDecoder> decoder_;
  audio::ComPtr<audio::IExtras> extras_;
  audio::ComPtr<audio::ITexts> texts_;
  audio::ComPtr<audio::IWideTexts> wide_texts_;
  audio::ComPtr<audio::ISeek> seek_;
};

// A file of any format that a decoder plug-in reads, as CD audio: the decoder converts, the item
// never does. Binding a file opens its decoder once to learn its length, format and texts; the
// item is valid only when that succeeded, so that a missing or undecodable file fails before a
// burn. Each transfer opens the decoder again and closes it at the end.
//
// Open() and Close() take one lock, ReadSamples() and SeekBytes() another: with a cross-fade they
// run on the chain's reader thread, which Close() stops before it lets the decoder go.
class CPlugAudioItem : public CAbstractAudioItem {
 public:
  // Binds `path` unless it is empty, and reads the index marks that the file carries.
  explicit CPlugAudioItem(std::u16string_view path);
  // With the manager to use instead of the process's one.
  CPlugAudioItem(std::u16string_view path, audio::ComPtr<audio::IAudioPluginManager> manager);
  ~CPlugAudioItem() override;

  // Takes a file: its texts, format and length. False, with an entry, when no decoder reads it,
  // when it has no sound or when its length is not known.
  bool BindFile(std::u16string_view path);

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::PlugAudioItem || CAbstractAudioItem::IsKindOf(kind);
  }
  MediaKindTag GetKindTag() const override { return MediaKindTag::PlugIn; }
  bool IsPluginItem() const override { return true; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override { return nullptr; }
  CTransferItem* GetNextItem() override { return next_; }
  void SetNextItem(CTransferItem* next) override { next_ = next; }

  // False for an item without a file, else whether the binding succeeded.
  bool ScanSource() override { return !no_file_ && IsValid(); }
  bool IsValid() const override { return manager_ && !path_.empty() && bound_; }
  // How many items of the process are bound to a file now.
  static int32_t GetBoundItemCount() { return bound_items_.load(); }

  // Opens and starts the decoder; false, with an entry, when it cannot be.
  bool Open() override;
  void Close() override;
  // Empties the decode buffer and makes the decoder go on at that byte of its CD audio.
  bool SeekBytes(uint64_t byte) override;
  // Fills `size` bytes, in pieces of the decode buffer; what the decoder no longer delivers is
  // silence. -1 when the decoder is not open.
  int32_t ReadSamples(void* buffer, uint32_t size, uint32_t* read) override;
  // The decoder's length in CD frames, converted at the rate of its output format.
  uint32_t GetSizeInBlocks() const override;
  bool GetTrackInfo(TrackProperties& track) override;

  // "Track 01 - 'name'", and the length without the pause in CD frames when `length` is given.
  std::u16string GetDescription(uint32_t* length = nullptr);
  // Takes the title and artist of the file's tag entry `entry`; true when one was taken.
  bool ReadEntryTags(int32_t entry);
  bool ReadTags() override { return ReadEntryTags(0); }
  // The two values of a decoder with the decoder extension, each -2 or more; false without it.
  bool GetDecoderValues(int32_t* first, int32_t* second);
  bool HasDecoderExtension() const { return decoder_extension_; }
  bool HasTags() const { return has_tags_; }
  // The option word handed to a decoder with the decoder extension when it is opened.
  void SetPluginOption(int32_t option) { plugin_option_ = option; }

  // No caching policy is given, so the file is never copied before a burn.
  bool PrepareRead() override { return true; }
  bool WantsCaching() override { return false; }

  // The pause before the track.
  CRational GetStartPosition() const override { return CRational::FromFrames(pause_); }
  CRational GetEndPosition() const override { return CRational::FromFrames(last_pause_); }
  void SetPositions(CRational pause) override;
  void SetPauseFrames(int32_t frames) { SetPositions(CRational::FromFrames(frames)); }
  // The burn writes the track's number here, counted from 1.
  uint16_t* GetTrackNumberRef() { return &track_number_; }

  std::u16string_view GetFileName() const override { return path_; }
  std::u16string_view GetDisplayName() const { return display_name_; }
  std::u16string_view GetExtension() const { return extension_; }
  std::u16string_view GetTitle() const override { return title_; }
  std::u16string_view GetCdTextTitle() const override { return title_; }
  void SetCdTextTitle(std::u16string_view title) override { title_ = title; }
  std::u16string_view GetCdTextPerformer() const override { return artist_; }
  void SetCdTextPerformer(std::u16string_view artist) override { artist_ = artist; }
  std::u16string_view GetAlbumText() const override { return album_; }
  void SetAlbumText(std::u16string_view text) override { album_ = text; }
  // The name of the plug-in that decodes the file.
  std::u16string_view GetFormatText() const override { return format_text_; }
  std::u16string_view GetDecoderText() const { return format_text_; }
  // What the file holds, before the decoder made it CD audio.
  AudioFormat GetAudioFormat() const override;
  // The first 12 characters.
  std::string GetISRC() const override { return isrc_; }
  void SetISRC(std::string_view isrc) override;
  int32_t* GetTrackFlagWord() override { return &track_flags_; }

 private:
  void Construct(std::u16string_view path);
  bool Bind();
  // Opens the decoder; with `full` also starts it for reading.
  bool OpenDecoder(bool full);
  bool OpenThroughManager(audio::ComPtr<audio::IUnknownBase>& decoder,
                          audio::ComPtr<audio::IErrorObject>& error);
  void AddOpenError(int32_t line, audio::IErrorObject* error);
  bool ApplyOption();
  void ReadTexts(bool replace_title);
  void ReadIndexMarks();
  void CloseDecoder();
  // One piece of at most the decode buffer's half.
  void ReadPiece(uint8_t* out, uint32_t size);
  void Decode(uint32_t shortfall);

  std::u16string path_;
  std::u16string display_name_;
  std::u16string extension_;
  std::u16string title_;
  std::u16string artist_;
  std::u16string album_;
  std::u16string format_text_;
  std::string isrc_;
  audio::AudioFormat output_format_{};
  audio::AudioFormat file_format_{};
  int64_t source_length_ = 0;  // bytes of the decoder's output
  std::vector<uint8_t> decode_buffer_;
  uint32_t fill_ = 0;
  std::mutex open_lock_;
  std::mutex read_lock_;
  CTransferItem* next_ = nullptr;
  int32_t track_flags_ = 1;
  int32_t pause_ = kStandardPauseBlocks;
  int32_t last_pause_ = kStandardPauseBlocks;
  uint16_t track_number_ = 0;
  bool opened_ = false;
  bool no_file_ = false;
  bool bound_ = false;
  bool decoder_extension_ = false;
  bool has_tags_ = false;
  int32_t plugin_option_ = 1;
  CDecoderBundle bundle_;
  audio::ComPtr<audio::IAudioPluginManager> manager_;
  static std::atomic<int32_t> bound_items_;
};

}  // namespace vorx
