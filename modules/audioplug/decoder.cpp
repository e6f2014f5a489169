/*
 * Wraps a CdAudioStream in a reference-counted object that hands out CD audio as bytes, along with
 * the file's tags, index marks and format. Decode pulls whole frames from the stream and keeps the
 * bytes of a split frame in carry_, which SeekFrame empties. Tags and marks are collected once in
 * the constructor and stay fixed. Callers reach the interfaces through Find, and the two text
 * interfaces are members that share the decoder's reference count. A small error object with
 * narrow and wide text is built the same way.
 */
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "modules/audioplug/objects.h"
#include "platform/unicode.h"

namespace vorx::audioplug {
namespace {

using namespace audio;

// The name points to one of the constants below and is not owned; the value is a copy.
struct Tag {
  const char* name;
  std::string value;
};

// The tag names that ITags answers.
constexpr char kTitleTag[] = "title";
constexpr char kArtistTag[] = "artist";
constexpr char kAlbumTag[] = "album";

// ITexts and IWideTexts are not bases here because their getters share names and differ in return
// type, which one class cannot override. The facets texts_ and wide_texts_ provide them instead.
class Decoder final : public ComObject<IDecoder, IControl, IDescription, IInfo, IExtras, ISeek,
                                       IIndexMarks, IFileFormat, ITags> {
 public:
  // Identity() can be used in the initializers because the base classes are already constructed,
  // and the facets just store the pointer.
  Decoder(std::unique_ptr<CdAudioStream> stream, PluginId plugin)
      : stream_(std::move(stream)),
        plugin_(plugin),
        texts_(Identity(), stream_->source().GetTags()),
        wide_texts_(Identity(), stream_->source().GetTags()) {
    const SourceTags& tags = stream_->source().GetTags();
    for (const auto& [name, value] :
         {std::pair{kTitleTag, &tags.title}, std::pair{kArtistTag, &tags.artist},
          std::pair{kAlbumTag, &tags.album}}) {
      // Empty tags are left out, so indexes have no gaps but no fixed meaning: without a title,
      // the artist is tag 0.
      if (!value->empty()) tags_.push_back({name, *value});
    }
    // Marks come in source frames. At 48000 Hz, a mark at 48000 becomes 44100, the unit that
    // SeekFrame takes.
    for (int64_t mark : stream_->source().GetMarks()) marks_.push_back(stream_->ToCdFrame(mark));
  }

  // IDecoder
  bool VORX_COM GetOutputFormat(AudioFormat* format) override {
    if (format == nullptr) return false;
    *format = kCdAudioFormat;
    return true;
  }
  // Fills a buffer of any byte size, even one that ends inside a frame. Near the end it answers
  // true with fewer bytes than asked; once nothing is left it answers false. A read failure also
  // answers false, with *delivered still 0.
  bool VORX_COM Decode(void* buffer, int32_t size, int32_t* delivered, int32_t* reserved_out,
                       int32_t) override {
    if (reserved_out != nullptr) *reserved_out = 0;
    if (delivered != nullptr) *delivered = 0;
    if (buffer == nullptr || size <= 0 || delivered == nullptr) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t filled = TakeCarry(out, size);
    while (filled < size) {
      // Rounds up so that a partial frame is still covered. A request of 10 bytes with no carry
      // reads 3 frames, or 12 bytes, and carries 2; the next request of 10 uses those 2 and reads
      // exactly 2 frames.
      const int64_t frames = (size - filled + kCdFrameBytes - 1) / kCdFrameBytes;
      frame_buffer_.resize(static_cast<size_t>(frames * kCdChannels));
      const int64_t read = stream_->Read(frame_buffer_.data(), frames);
      if (read < 0) return false;
      // A short read is not the end, so the loop goes on until the stream answers 0.
      if (read == 0) break;
      const auto bytes = static_cast<int32_t>(read * kCdFrameBytes);
      const int32_t taken = std::min(bytes, size - filled);
      std::memcpy(out + filled, frame_buffer_.data(), static_cast<size_t>(taken));
      // A request that ends inside a frame keeps the frame's rest for the next one.
      const auto* rest = reinterpret_cast<const uint8_t*>(frame_buffer_.data()) + taken;
      // Replacing carry_ loses nothing: the loop is entered only after TakeCarry has emptied it,
      // and a non-empty rest means the buffer is full and the loop ends.
      carry_.assign(rest, rest + (bytes - taken));
      filled += taken;
    }
    *delivered = filled;
    return filled > 0;
  }
  // The length is in bytes: 441000 frames, ten seconds, give 1764000.
  int64_t VORX_COM GetLength() override { return stream_->GetFrameCount() * kCdFrameBytes; }

  // IControl: decoding needs no start; the flag is what the caller asked for.
  bool VORX_COM Start(int32_t) override {
    started_ = true;
    return true;
  }
  bool VORX_COM Stop(int32_t) override {
    started_ = false;
    return true;
  }
  bool VORX_COM IsStarted() override { return started_; }

  // IDescription: a decoder has nothing to prepare.
  bool VORX_COM Prepare(intptr_t, int32_t) override { return false; }
  int32_t VORX_COM HasAudio() override { return stream_->GetFrameCount() > 0 ? 1 : 0; }

  // IInfo
  bool VORX_COM GetPlugin(IUnknownBase** plugin) override {
    // The qualified call below reaches the namespace's function, which this member's name would
    // otherwise hide.
    if (plugin == nullptr) return false;
    *plugin = audioplug::GetPlugin(plugin_);
    return *plugin != nullptr;
  }
  uint32_t VORX_COM GetFlags() override { return tags_.empty() ? 0 : kInfoHasTags; }

  // ISeek
  int32_t VORX_COM SeekFrame(int64_t frame) override {
    // Carried bytes belong to the old position and would otherwise come out ahead of the frame
    // sought, shifting the audio that follows.
    carry_.clear();
    return stream_->Seek(frame) ? 1 : 0;
  }

  // IIndexMarks
  int32_t VORX_COM GetCount() override { return static_cast<int32_t>(marks_.size()); }
  int64_t VORX_COM GetPosition(int32_t index) override {
    if (index < 0 || index >= GetCount()) return kNoIndexMark;
    return marks_[static_cast<size_t>(index)];
  }

  // IFileFormat
  bool VORX_COM GetFileFormat(AudioFormat* format) override {
    if (format == nullptr) return false;
    *format = stream_->source().GetFileFormat();
    return true;
  }

  // ITags: one entry, the file's own tags.
  int32_t VORX_COM GetEntryCount() override { return tags_.empty() ? 0 : 1; }
  int32_t VORX_COM GetTagCount(int32_t entry) override {
    return entry == 0 ? static_cast<int32_t>(tags_.size()) : 0;
  }
  const char* VORX_COM GetName(int32_t entry, int32_t tag) override {
    const Tag* found = TagAt(entry, tag);
    return found == nullptr ? nullptr : found->name;
  }
  bool VORX_COM HasValue(int32_t entry, int32_t tag) override {
    return TagAt(entry, tag) != nullptr;
  }
  // The pointer stays valid as long as the decoder does, since tags_ does not change after
  // construction.
  const char* VORX_COM GetValue(int32_t entry, int32_t tag, int32_t) override {
    const Tag* found = TagAt(entry, tag);
    return found == nullptr ? nullptr : found->value.c_str();
  }

 protected:
  // Each cast matters: the bases lie at different addresses, and a void pointer must hold exactly
  // the interface asked for. QueryInterface handles kIidUnknown before calling this and adds the
  // reference afterwards.
  void* Find(const Iid& iid) override {
    if (iid == kIidDecoder) return static_cast<IDecoder*>(this);
    if (iid == kIidControl) return static_cast<IControl*>(this);
    if (iid == kIidDescription) return static_cast<IDescription*>(this);
    if (iid == kIidInfo) return static_cast<IInfo*>(this);
    if (iid == kIidExtras) return static_cast<IExtras*>(this);
    if (iid == kIidSeek) return static_cast<ISeek*>(this);
    // Without marks the interface is not offered at all, so a caller learns of their absence from
    // the query.
    if (iid == kIidIndexMarks && !marks_.empty()) return static_cast<IIndexMarks*>(this);
    if (iid == kIidFileFormat) return static_cast<IFileFormat*>(this);
    if (iid == kIidTags) return static_cast<ITags*>(this);
    if (iid == kIidTexts) return static_cast<ITexts*>(&texts_);
    if (iid == kIidWideTexts) return static_cast<IWideTexts*>(&wide_texts_);
    return nullptr;
  }

 private:
  // Refers to the source's tags without copying them, so it depends on stream_ staying alive.
  class Texts final : public Facet<ITexts> {
   public:
    Texts(IUnknownBase* outer, const SourceTags& tags) : Facet(outer), tags_(tags) {}
    const char* VORX_COM GetTitle() override { return tags_.title.c_str(); }
    const char* VORX_COM GetArtist() override { return tags_.artist.c_str(); }
    const char* VORX_COM GetAlbum() override { return tags_.album.c_str(); }

   private:
    const SourceTags& tags_;
  };
  // Holds converted copies, because the returned pointers need UTF-16 storage that outlives the
  // call.
  class WideTexts final : public Facet<IWideTexts> {
   public:
    WideTexts(IUnknownBase* outer, const SourceTags& tags)
        : Facet(outer),
          title_(vorx::FromUtf8(tags.title)),
          artist_(vorx::FromUtf8(tags.artist)),
          album_(vorx::FromUtf8(tags.album)) {}
    const char16_t* VORX_COM GetTitle() override { return title_.c_str(); }
    const char16_t* VORX_COM GetArtist() override { return artist_.c_str(); }
    const char16_t* VORX_COM GetAlbum() override { return album_.c_str(); }

   private:
    std::u16string title_, artist_, album_;
  };

  // Moves leftover bytes to the front of a request. The carry is at most 3 bytes, less than a
  // frame; if 3 are waiting and 1 is asked for, 2 remain and Decode reads nothing from the stream.
  int32_t TakeCarry(uint8_t* out, int32_t size) {
    const auto taken = static_cast<int32_t>(std::min<size_t>(carry_.size(), size));
    std::copy_n(carry_.begin(), taken, out);
    carry_.erase(carry_.begin(), carry_.begin() + taken);
    return taken;
  }
  // The shared bounds check of GetName, HasValue and GetValue: an entry other than 0 or a tag out
  // of range gives null.
  const Tag* TagAt(int32_t entry, int32_t tag) const {
    if (entry != 0 || tag < 0 || tag >= static_cast<int32_t>(tags_.size())) return nullptr;
    return &tags_[static_cast<size_t>(tag)];
  }

  // Must stay declared before texts_ and wide_texts_: members are initialized in this order and
  // destroyed in reverse, and both facets take their tags from the stream's source.
  std::unique_ptr<CdAudioStream> stream_;
  PluginId plugin_;
  Texts texts_;
  WideTexts wide_texts_;
  std::vector<Tag> tags_;
  std::vector<int64_t> marks_;  // CD frames
  std::vector<int16_t> frame_buffer_;
  std::vector<uint8_t> carry_;
  bool started_ = false;
};

// Copies both texts, since the views passed in need not outlive the call or end in a null
// character. The wide form exists for the text but not for the detail.
class ErrorObject final : public ComObject<IErrorText> {
 public:
  ErrorObject(std::string_view text, std::string_view detail)
      : text_(text), detail_(detail), wide_text_(vorx::FromUtf8(text)) {}
  const char* VORX_COM GetText() override { return text_.c_str(); }
  const char* VORX_COM GetDetail() override { return detail_.c_str(); }
  bool VORX_COM Reserved5() override { return false; }
  const char16_t* VORX_COM GetWideText() override { return wide_text_.c_str(); }

 protected:
  void* Find(const Iid& iid) override {
    return iid == kIidErrorText ? static_cast<IErrorText*>(this) : nullptr;
  }

 private:
  std::string text_, detail_;
  std::u16string wide_text_;
};

}  // namespace

// The object starts with one reference, which passes to the caller; the matching Release deletes
// the decoder and its stream.
IUnknownBase* MakeDecoder(std::unique_ptr<CdAudioStream> stream, PluginId plugin) {
  return (new Decoder(std::move(stream), plugin))->Identity();
}

// As with MakeDecoder, the caller receives the first reference and must release it.
IErrorObject* MakeError(std::string_view text, std::string_view detail) {
  return new ErrorObject(text, detail);
}

}  // namespace vorx::audioplug
