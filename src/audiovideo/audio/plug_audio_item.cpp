/*
 * Turns a sound file into the samples of a CD track by way of a decoder plug-in. Binding opens the
 * file without starting the decoder, takes its format, length, texts and range, and closes it
 * again; Open() later opens it with the decoder started, ready to be read. ReadSamples() serves
 * requests of any size from a buffer that Decode() refills, so the decoder may deliver in sizes of
 * its own. open_lock_ guards opening and closing and read_lock_ the reading state; where both are
 * held, open_lock_ comes first. Failures to bind or open are put on the error list.
 */
#include "audiovideo/audio/plug_audio_item.h"

#include <algorithm>
#include <cstring>

#include "core/audio/audio_plugin_manager.h"
#include "core/text/message_file.h"
#include "foundation/paths/file_system.h"
#include "foundation/paths/path_syntax.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

using audio::ComPtr;
using audio::QueryPtr;

constexpr char16_t kSource[] = u"PlugAudioItem";
constexpr char16_t kSection[] = u"PLUGAUDIOITEM";
// The texts of an error without one of its own: whether the file was there to be read.
constexpr int32_t kUndecodableText = 29;  // of the interface's texts
constexpr char16_t kMissingFileKey[] = u"missing";

// The decode buffer: decoding fills at most its first part, so that a request of half of it
// always fits beside what the last decoding left.
constexpr uint32_t kDecodeBufferBytes = 91920;
constexpr uint32_t kDecodeLimit = 81920;
constexpr uint32_t kMinimumDecode = 40960;
// Requests are served in pieces of at most this many bytes.
constexpr uint32_t kPieceBytes = kDecodeLimit / 2;

constexpr size_t kIsrcLength = 12;
constexpr int32_t kLowestDecoderValue = -2;
enum class DecoderValue : int32_t { First = 2, Second = 1 };

// The extension without its dot.
std::u16string_view BareExtensionOf(std::u16string_view file_name) {
  std::u16string_view extension = ExtensionOf(file_name);
  if (!extension.empty() && extension.front() == u'.') extension.remove_prefix(1);
  return extension;
}

std::u16string WideOf(const char* text) { return text == nullptr ? u"" : FromUtf8(text); }
std::u16string WideOf(const char16_t* text) { return text == nullptr ? u"" : text; }

// The error's own text, or the better one that the manager has for it.
std::u16string TextOf(audio::IAudioPluginManager& manager, audio::IErrorObject* error) {
  // Holds the translated error until the function returns, because `source` is a plain pointer
  // that may point into it.
  ComPtr<audio::IErrorObject> better;
  audio::IErrorObject* source = error;
  if (manager.TranslateError(error, better.Out()) && better) source = better.get();
  if (auto wide = QueryPtr<audio::IErrorText>(source, audio::kIidErrorText)) {
    return WideOf(wide->GetWideText());
  }
  return WideOf(source->GetText());
}

}  // namespace

std::atomic<int32_t> CPlugAudioItem::bound_items_{0};

CPlugAudioItemError::CPlugAudioItemError(int32_t source_line, PlugItemError code,
                                         std::u16string text, std::u16string detail)
    : CVorxError(kSource, source_line, static_cast<int32_t>(code)),
      text_(std::move(text)),
      detail_(std::move(detail)) {
  // Every code but Ok makes the error fatal.
  SetFatal(code != PlugItemError::Ok);
}

CVorxError::Lines CPlugAudioItemError::Describe(DescriptionStyle style) const {
  std::u16string text = text_;
  if (text.empty()) {
    // The file is looked for when the error is described, not when it was raised. With a detail
    // that names an existing path the text says that it cannot be decoded; an empty detail or a
    // path that is gone gives the missing-file text.
    text = !detail_.empty() && PathExists(detail_)
               ? LoadLocalizedText(kUndecodableText, kApiStringsSection, style.translated)
               : GetMessageText(kSection, kMissingFileKey, style.translated);
  }
  Lines lines{std::move(text)};
  if (!detail_.empty()) lines.push_back(u"(" + detail_ + u")");
  return lines;
}

void CDecoderBundle::Set(audio::IUnknownBase* object) {
  // The old interfaces go first, so Set() with null leaves an empty bundle.
  Release();
  if (object == nullptr) return;
  // Gives the bundle a reference of its own, beside the one that the caller still holds.
  object->AddRef();
  object_ = ComPtr<audio::IUnknownBase>(object);
  control_ = QueryPtr<audio::IControl>(object, audio::kIidControl);
  description_ = QueryPtr<audio::IDescription>(object, audio::kIidDescription);
  info_ = QueryPtr<audio::IInfo>(object, audio::kIidInfo);
  // Without a plug-in the pointer is cleared, which makes IsComplete() false and the open fail.
  if (info_ && !info_->GetPlugin(plugin_.Out())) plugin_.Reset();
  decoder_ = QueryPtr<audio::IDecoder>(object, audio::kIidDecoder);
  extras_ = QueryPtr<audio::IExtras>(object, audio::kIidExtras);
  texts_ = QueryPtr<audio::ITexts>(object, audio::kIidTexts);
  wide_texts_ = QueryPtr<audio::IWideTexts>(object, audio::kIidWideTexts);
  seek_ = QueryPtr<audio::ISeek>(object, audio::kIidSeek);
}

// Runs in the reverse order of Set(), so that the object itself goes after the interfaces obtained
// from it.
void CDecoderBundle::Release() {
  seek_.Reset();
  wide_texts_.Reset();
  texts_.Reset();
  extras_.Reset();
  decoder_.Reset();
  plugin_.Reset();
  info_.Reset();
  description_.Reset();
  control_.Reset();
  object_.Reset();
}

bool CDecoderBundle::IsComplete() const {
  // The two text interfaces are left out on purpose: ReadTexts() does without them, whereas the
  // other members are used without a further check once a file is open.
  return object_ && control_ && description_ && info_ && plugin_ && decoder_ && extras_ && seek_;
}

CPlugAudioItem::CPlugAudioItem(std::u16string_view path) { Construct(path); }

CPlugAudioItem::CPlugAudioItem(std::u16string_view path, ComPtr<audio::IAudioPluginManager> manager)
    : manager_(std::move(manager)) {
  Construct(path);
}

void CPlugAudioItem::Construct(std::u16string_view path) {
  decode_buffer_.resize(kDecodeBufferBytes);
  // An item without a file skips binding, and the flag makes Close() return at once.
  no_file_ = path.empty();
  if (no_file_) return;
  if (!BindFile(path)) return;
  // BindFile() has closed the decoder again, so reading the marks takes an opening of its own.
  // Only construction does this; a later BindFile() does not read the marks of the new file.
  if (OpenDecoder(false)) {
    ReadIndexMarks();
    Close();
  }
}

CPlugAudioItem::~CPlugAudioItem() {
  // Only a bound item was counted, so only a bound one is taken off the count.
  if (bound_) --bound_items_;
  EndUse();
  Close();
  // The plug-in's interfaces are let go before the manager that opened them.
  bundle_.Release();
  manager_.Reset();
}

bool CPlugAudioItem::BindFile(std::u16string_view path) {
  // The item leaves the count before it is bound anew and returns only on success, so it is never
  // counted twice, and a failed rebinding leaves it uncounted.
  if (bound_) --bound_items_;
  bound_ = false;
  // The decoder still belongs to the old path and must be closed before the path changes;
  // otherwise OpenDecoder() would find the item open and keep the old file.
  Close();
  path_ = path;
  bound_ = Bind();
  if (bound_) ++bound_items_;
  return bound_;
}

bool CPlugAudioItem::Bind() {
  next_ = nullptr;
  track_flags_ = 1;
  pause_ = last_pause_ = kStandardPauseBlocks;
  track_number_ = 0;
  fill_ = 0;
  if (!manager_) manager_ = LoadAudioPluginManager();
  if (!manager_ || path_.empty()) return false;
  const std::u16string_view file_name = LeafOf(path_);
  display_name_ = file_name;
  // Remembers whether a title was there before the file name supplied one. Only a title made from
  // the file name may be replaced by the decoder's further down.
  const bool had_title = !title_.empty();
  if (!had_title) title_ = TitleOf(file_name);

  if (!OpenDecoder(false)) return false;
  audio::IDecoder& decoder = *bundle_.decoder();
  // An empty format replaces that of a file bound earlier, so no stale rate enters the length.
  if (!decoder.GetOutputFormat(&output_format_)) output_format_ = {};
  source_length_ = decoder.GetLength();
  // The decoder's output format stands in for the file's own unless the plug-in can name the
  // latter.
  file_format_ = output_format_;
  if (auto file_format = QueryPtr<audio::IFileFormat>(bundle_.info(), audio::kIidFileFormat)) {
    audio::AudioFormat format{};
    if (file_format->GetFileFormat(&format)) file_format_ = format;
  }
  // A length that the decoder does not know (kUnknownLength) is no length to burn.
  const bool playable = bundle_.description()->HasAudio() != 0 && source_length_ >= 0 &&
                        audio::ByteRateOf(output_format_) > 0;
  if (!playable) {
    ERRAdd(CPlugAudioItemError(__LINE__, PlugItemError::Failed, u"", path_));
    Close();
    return false;
  }
  extension_ = BareExtensionOf(file_name);
  track_flags_ = static_cast<int32_t>(bundle_.info()->GetFlags() & audio::kInfoPreEmphasis);
  ComPtr<audio::IUnknownBase> maker;
  if (bundle_.info()->GetPlugin(maker.Out()) && maker) {
    // The info interface's maker is a plug-in object.
    format_text_ = WideOf(static_cast<audio::IPlugin*>(maker.get())->GetName());
  }
  // Needs output_format_ and source_length_, both set above.
  const int32_t length = static_cast<int32_t>(GetSizeInBlocks());
  // Rebinding keeps the start of the range but limits it to the new length: a start at frame 500
  // becomes 300 for a file of 300 frames.
  SetRange(CRational::FromFrames(std::min(ToCdFrames(GetRangeStart()), length)),
           CRational::FromFrames(length));
  ReadTexts(!had_title);
  // Ends this short opening. OpenDecoder() returns at once for an open item, so a later Open()
  // would not start the decoder if the item stayed open here.
  Close();
  return true;
}

// Texts the decoder has replace the item's: the wide ones when it has them, else the 8-bit ones,
// of which the artist only fills an empty one.
void CPlugAudioItem::ReadTexts(bool replace_title) {
  std::u16string title, artist, album;
  if (audio::IWideTexts* wide = bundle_.wide_texts()) {
    title = WideOf(wide->GetTitle());
    artist = WideOf(wide->GetArtist());
    album = WideOf(wide->GetAlbum());
  } else if (audio::ITexts* texts = bundle_.texts()) {
    title = WideOf(texts->GetTitle());
    artist = WideOf(texts->GetArtist());
    album = WideOf(texts->GetAlbum());
    // The item's artist wins over an 8-bit one: clearing the local text makes the assignment below
    // skip it.
    if (!artist_.empty()) artist.clear();
  } else {
    return;
  }
  // Empty texts never overwrite what the item has.
  if (!artist.empty()) artist_ = artist;
  if (!title.empty() && replace_title) title_ = title;
  if (!album.empty()) album_ = album;
}

bool CPlugAudioItem::OpenThroughManager(ComPtr<audio::IUnknownBase>& decoder,
                                        ComPtr<audio::IErrorObject>& error) {
  const audio::AudioFormat requested = audio::kCdAudioFormat;
  if (auto wide =
          QueryPtr<audio::IAudioPluginManagerWide>(manager_.get(), audio::kIidManagerWide)) {
    // A manager with the wide interface has the last word: when it fails, the narrow paths below
    // are not tried.
    return wide->OpenDecoderWide(path_.c_str(), &requested, decoder.Out(), audio::kAnyPlugin,
                                 audio::kOpenToDecode, 0, error.Out()) &&
           decoder;
  }
  // The conversion to 8 bits can lose characters of the path, which is why the short path is tried
  // after a failure.
  if (manager_->OpenDecoder(ConvertToNarrow(path_).c_str(), &requested, decoder.Out(),
                            audio::kAnyPlugin, audio::kOpenToDecode, 0, error.Out()) &&
      decoder) {
    return true;
  }
  const std::u16string short_path = GetShortPath(path_);
  return !short_path.empty() &&
         manager_->OpenDecoder(ConvertToNarrow(short_path).c_str(), &requested, decoder.Out(),
                               audio::kAnyPlugin, audio::kOpenToDecode, 0, error.Out()) &&
         decoder;
}

void CPlugAudioItem::AddOpenError(int32_t line, audio::IErrorObject* error) {
  std::u16string text, detail;
  if (error != nullptr) {
    text = TextOf(*manager_, error);
    detail = WideOf(error->GetDetail());
  } else {
    // Without an error object the path becomes the detail and the text stays empty, so Describe()
    // picks one by whether the file exists.
    detail = path_;
  }
  ERRAdd(CPlugAudioItemError(line, PlugItemError::Failed, std::move(text), std::move(detail)));
}

// With `full` the option is applied and the decoder started, as reading needs; without it the file
// is only opened to be asked about. An item that is already open succeeds at once, whatever `full`
// says.
bool CPlugAudioItem::OpenDecoder(bool full) {
  std::lock_guard lock(open_lock_);
  if (opened_) return true;
  if (!manager_) return false;
  ComPtr<audio::IUnknownBase> decoder;
  ComPtr<audio::IErrorObject> error;
  if (!OpenThroughManager(decoder, error)) {
    AddOpenError(__LINE__, error.get());
    return false;
  }
  bundle_.Set(decoder.get());
  if (!bundle_.IsComplete()) {
    // A decoder that lacks a required interface is dropped whole, so no half-filled bundle
    // remains.
    bundle_.Release();
    ERRAdd(CPlugAudioItemError(__LINE__, PlugItemError::Failed, u"", path_));
    return false;
  }
  has_tags_ = (bundle_.info()->GetFlags() & audio::kInfoHasTags) != 0;
  // The title is left alone here, since this runs at each opening and would undo one that was set
  // on the item.
  if (has_tags_) ReadTexts(false);
  decoder_extension_ = static_cast<bool>(
      QueryPtr<audio::IDecoderExtension>(bundle_.decoder(), audio::kIidDecoderExtension));
  // The option goes in before Start(), and a refused one fails the opening.
  if (full && !ApplyOption()) {
    bundle_.Release();
    return false;
  }
  if (full && !bundle_.control()->Start(0)) {
    bundle_.Release();
    ERRAdd(CPlugAudioItemError(__LINE__, PlugItemError::Failed, u"", path_));
    return false;
  }
  if (!bundle_.decoder()->GetOutputFormat(&output_format_)) output_format_ = {};
  {
    // opened_ is set before the base class starts its chain, because ReadSamples() refuses to read
    // until then. The lock ends with this block, as ReadSamples() and SeekBytes() take it
    // themselves.
    std::lock_guard read(read_lock_);
    opened_ = true;
    fill_ = 0;
  }
  if (CAbstractAudioItem::Open()) return true;
  // The chain did not start: the decoder goes again, so that the next open starts afresh.
  if (bundle_.control()->IsStarted()) bundle_.control()->Stop(0);
  bundle_.Release();
  std::lock_guard read(read_lock_);
  opened_ = false;
  return false;
}

bool CPlugAudioItem::ApplyOption() {
  // A decoder without the extension or the option interface has nothing to set, which counts as
  // success; only a refusal fails.
  if (!decoder_extension_) return true;
  auto option = QueryPtr<audio::IDecoderOption>(bundle_.extras(), audio::kIidDecoderOption);
  if (!option) return true;
  ComPtr<audio::IErrorObject> error;
  if (option->SetOption(plugin_option_, error.Out())) return true;
  AddOpenError(__LINE__, error.get());
  return false;
}

void CPlugAudioItem::ReadIndexMarks() {
  auto marks = QueryPtr<audio::IIndexMarks>(bundle_.object(), audio::kIidIndexMarks);
  if (!marks) return;
  std::vector<CRational> times;
  const int32_t count = marks->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const int64_t position = marks->GetPosition(i);
    // Marks without a position are skipped, so the list can be shorter than the plug-in's count.
    if (position == audio::kNoIndexMark || position < 0) continue;
    // Turns stereo sample frames into CD frames, rounded down. With 4 bytes to a stereo frame and
    // 2352 to a CD frame, position 44100 gives 176400 / 2352 = 75, one second.
    const int64_t frame = position * kStereoFrameBytes / kCdFrameBytes;
    // A mark within the first CD frame would fall on the start of the track, which is index 1
    // already; position 587 still gives frame 0.
    if (frame == 0) continue;
    const CRational time = CRational::FromFrames(static_cast<int32_t>(frame));
    // Marks are compared after rounding: positions 600 and 700 both give frame 1 and are kept
    // once.
    if (std::find(times.begin(), times.end(), time) == times.end()) times.push_back(time);
  }
  // Sorting comes before the cut, so that the earliest marks are the ones kept.
  std::sort(times.begin(), times.end(),
            [](const CRational& a, const CRational& b) { return ToCdFrames(a) < ToCdFrames(b); });
  // A track holds at most 98 marks after index 1; those of a file that has more are cut.
  if (times.size() > kMaxIndexMarks) times.resize(kMaxIndexMarks);
  SetIndexMarks(std::move(times));
}

bool CPlugAudioItem::Open() {
  if (!IsValid()) {
    ERRAdd(CPlugAudioItemError(__LINE__, PlugItemError::Failed, u"", path_));
    return false;
  }
  if (!OpenDecoder(true)) return false;
  // The chain seeks to the start of the range itself; without one the decoder must.
  const uint64_t start = TimeToBytes(GetEffectiveStart());
  if (!FiltersPrepared() && start != 0 && !SeekBytes(start)) {
    ERRAdd(CPlugAudioItemError(__LINE__, PlugItemError::Failed, u"", path_));
    // The decoder is already started here, so a failed seek has to close it again.
    Close();
    return false;
  }
  return true;
}

void CPlugAudioItem::Close() {
  if (no_file_) return;
  std::lock_guard lock(open_lock_);
  if (!opened_) return;
  // The base class closes first, while the decoder and its interfaces are still there; only then
  // is the decoder stopped and released.
  if (bundle_.IsComplete()) {
    CAbstractAudioItem::Close();
    if (bundle_.control()->IsStarted()) bundle_.control()->Stop(0);
  }
  bundle_.Release();
  std::lock_guard read(read_lock_);
  opened_ = false;
  fill_ = 0;  // a second pass must not start with bytes of the first
}

bool CPlugAudioItem::SeekBytes(uint64_t byte) {
  std::lock_guard lock(read_lock_);
  if (!bundle_.IsComplete()) return false;
  // The buffered bytes belong to the old position and would otherwise be played ahead of the new
  // one.
  fill_ = 0;
  // The decoder seeks by whole stereo frames, so a byte within a frame goes back to its start:
  // with 4-byte frames, byte 4002 seeks to frame 1000.
  return bundle_.seek()->SeekFrame(static_cast<int64_t>(byte / kStereoFrameBytes)) != 0;
}

// Returns 0 with *read equal to `size`, or -1 with nothing read. The end of the file is not
// reported, because Decode() supplies silence past it; the caller has to stop by the length of the
// track.
int32_t CPlugAudioItem::ReadSamples(void* buffer, uint32_t size, uint32_t* read) {
  std::lock_guard lock(read_lock_);
  if (read != nullptr) *read = 0;
  if (!opened_ || !bundle_.IsComplete() || buffer == nullptr || read == nullptr) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0; done < size;) {
    // A request of 100000 bytes is served as 40960, 40960 and 18080.
    const uint32_t piece = std::min(size - done, kPieceBytes);
    ReadPiece(out + done, piece);
    done += piece;
  }
  *read = size;
  return 0;
}

// Decodes until the piece is there, hands it out and moves the remainder to the front. Each
// Decode() adds at least one byte, so the loop ends; `size` may not pass kPieceBytes, or the
// buffer could not hold it beside the remainder.
void CPlugAudioItem::ReadPiece(uint8_t* out, uint32_t size) {
  while (fill_ < size) Decode(size - fill_);
  std::memcpy(out, decode_buffer_.data(), size);
  // The two ranges may overlap, which memcpy does not allow.
  std::memmove(decode_buffer_.data(), decode_buffer_.data() + size, fill_ - size);
  fill_ -= size;
}

// A failed or finished decoder gives silence for what it lacks.
void CPlugAudioItem::Decode(uint32_t shortfall) {
  if (fill_ + shortfall < kDecodeLimit) {
    // Asks for more than the shortfall, to spare the decoder many small calls. With 1000 bytes
    // left and a piece of 40960 the shortfall is 39960, but 40960 are asked for; a full delivery
    // makes fill_ 41960, and 1000 remain after the piece.
    const uint32_t chunk = std::min(std::max(shortfall, kMinimumDecode), kDecodeLimit - fill_);
    int32_t delivered = 0;
    int32_t unused = 0;
    if (bundle_.decoder()->Decode(decode_buffer_.data() + fill_, static_cast<int32_t>(chunk),
                                  &delivered, &unused, 0) &&
        delivered > 0) {
      // Counts no more than was asked for, even if the decoder reports more, so fill_ stays within
      // the decode limit. A short delivery is fine: ReadPiece() calls again.
      fill_ += std::min(static_cast<uint32_t>(delivered), chunk);
      return;
    }
  }
  // Exactly the missing bytes are zeroed, which completes the piece and ends the loop in
  // ReadPiece().
  std::memset(decode_buffer_.data() + fill_, 0, shortfall);
  fill_ += shortfall;
}

// The ratio is held in single precision, as sizes have always been computed: 48 kHz makes 192000
// bytes 74 CD frames, not 75.
uint32_t CPlugAudioItem::GetSizeInBlocks() const {
  const int64_t rate = audio::ByteRateOf(output_format_);
  // Keeps the division below from a rate of zero and turns an unknown, negative length into no
  // blocks.
  if (rate <= 0 || source_length_ <= 0) return 0;
  // Scales the decoded length to the CD's byte rate: at 88200 bytes a second the ratio is 2, so
  // 88200 bytes count as 176400, or 75 frames. A ratio of exactly 1 skips the floating-point step
  // and keeps the length exact. A partial last frame is dropped.
  const auto ratio = static_cast<float>(static_cast<double>(kCdBytesPerSecond) / rate);
  const uint64_t bytes = ratio == 1.0f
                             ? static_cast<uint64_t>(source_length_)
                             : static_cast<uint64_t>(static_cast<double>(source_length_) * ratio);
  return static_cast<uint32_t>(bytes / kCdFrameBytes);
}

bool CPlugAudioItem::GetTrackInfo(TrackProperties& track) {
  FillAudioTrackInfo(track, isrc_);
  return true;
}

std::u16string CPlugAudioItem::GetDescription(uint32_t* length) {
  std::u16string description = FormatStringW(u"Track %02d", GetTrackIndex() + 1);
  if (!display_name_.empty()) description += u" - '" + display_name_ + u"'";
  // The length is optional; it leaves out index 0, the pause before the track.
  if (length != nullptr) {
    TrackProperties track;
    GetTrackInfo(track);
    *length = static_cast<uint32_t>(SumIndexLengthsAfterIndex0(track));
  }
  return description;
}

bool CPlugAudioItem::ReadEntryTags(int32_t entry) {
  if (entry < 0) return false;
  // An item found open stays open, and one opened here is closed again at the end.
  const bool was_open = opened_;
  if (!was_open && !Open()) return false;
  bool taken = false;
  if (auto tags = QueryPtr<audio::ITags>(bundle_.extras(), audio::kIidTags);
      tags && entry < tags->GetEntryCount()) {
    const int32_t count = tags->GetTagCount(entry);
    for (int32_t tag = 0; tag < count; ++tag) {
      const char* name = tags->GetName(entry, tag);
      if (name == nullptr || *name == '\0' || !tags->HasValue(entry, tag)) continue;
      // Takes the first value of the tag. Names must match exactly in lower case, and of several
      // tags with the same name the last one wins.
      const std::u16string value = WideOf(tags->GetValue(entry, tag, 0));
      if (std::strcmp(name, "artist") == 0) {
        SetTrackArtist(value);
        taken = true;
      } else if (std::strcmp(name, "title") == 0) {
        SetTrackTitle(value);
        taken = true;
      }
    }
  }
  if (!was_open) Close();
  return taken;
}

bool CPlugAudioItem::GetDecoderValues(int32_t* first, int32_t* second) {
  const bool was_open = opened_;
  // Opening without starting is enough to ask for the values, so no option is applied.
  if (!was_open && !OpenDecoder(false)) return false;
  auto extension =
      QueryPtr<audio::IDecoderExtension>(bundle_.decoder(), audio::kIidDecoderExtension);
  // Without the extension both outputs keep what the caller put there, and the result is false.
  if (extension) {
    const auto value = [&](DecoderValue which) {
      // Values below -2 are raised to it: -5 is returned as -2.
      return std::max(kLowestDecoderValue, extension->GetValue(static_cast<int32_t>(which)));
    };
    if (second != nullptr) *second = value(DecoderValue::Second);
    if (first != nullptr) *first = value(DecoderValue::First);
  }
  if (!was_open) Close();
  return static_cast<bool>(extension);
}

AudioFormat CPlugAudioItem::GetAudioFormat() const {
  // Describes the file, not the decoded samples, whose format is output_format_.
  return {file_format_.sample_rate, file_format_.bits_per_sample, file_format_.channels};
}

void CPlugAudioItem::SetPositions(CRational pause) {
  pause_ = std::max(0, ToCdFrames(pause));
  // Remembers the last pause that was not zero: after 150 and then 0 frames, pause_ is 0 and
  // last_pause_ still 150. A negative pause counts as 0.
  if (pause_ != 0) last_pause_ = pause_;
}

void CPlugAudioItem::SetISRC(std::string_view isrc) {
  // Keeps at most 12 characters; a shorter code is stored as it is, and an empty one clears it.
  isrc_ = isrc.substr(0, std::min(isrc.size(), kIsrcLength));
}

}  // namespace vorx
