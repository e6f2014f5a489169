// The manager: the list of plug-ins, opening decoders and making target items.
#include <cstring>

#include "modules/audioplug/mp3_source.h"
#include "modules/audioplug/objects.h"
#include "modules/audioplug/sndfile_source.h"
#include "modules/audioplug/source_file.h"
#include "platform/code_page.h"
#include "platform/unicode.h"

namespace vorx::audioplug {
namespace {

using namespace audio;

// What the first bytes of a file say it holds. RIFF, RF64 and FORM are read by libsndfile; the
// rest is given to the MPEG decoder, which finds its frames behind tags and junk.
SourceKind KindOf(std::u16string_view path) {
  SourceFile file;
  char head[12] = {};
  // Open answers true on failure, so the `||` keeps Read away from a file that did not open. An
  // unreadable file and one under 12 bytes both count as Mp3 here. No error is raised at this
  // point: OpenMp3Source tries the path again, and its null result becomes the caller's error.
  if (file.Open(path, platform::FileAccess::Read) || file.Read(head, sizeof head) < 12) {
    return SourceKind::Mp3;
  }
  // The id takes bytes 0 to 3, a size bytes 4 to 7 and the form type bytes 8 to 11, hence the
  // `head + 8` below. Both halves must match: a RIFF file of type "AVI " goes on to the MPEG
  // decoder.
  const bool riff = std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0;
  if (riff && std::memcmp(head + 8, "WAVE", 4) == 0) return SourceKind::Wav;
  if (std::memcmp(head, "FORM", 4) == 0 &&
      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0)) {
    return SourceKind::Aiff;
  }
  return SourceKind::Mp3;
}

// Mp3 leaves the switch for the final return, so a value outside the enumeration also gets an
// answer.
PluginId PluginOf(SourceKind kind) {
  switch (kind) {
    case SourceKind::Wav: return PluginId::Wav;
    case SourceKind::Aiff: return PluginId::Aiff;
    case SourceKind::Mp3: break;
  }
  return PluginId::Mp3;
}

// A null format counts as a mismatch, so callers need no check of their own.
bool IsCdAudio(const AudioFormat* format) {
  return format != nullptr && format->sample_rate == kCdAudioFormat.sample_rate &&
         format->bits_per_sample == kCdAudioFormat.bits_per_sample &&
         format->channels == kCdAudioFormat.channels;
}

// Always answers false, so a caller can report and leave in one statement. The error object's one
// reference passes to the caller; without an `error` pointer none is made.
bool Fail(IErrorObject** error, std::string_view text, std::u16string_view path) {
  if (error != nullptr) *error = MakeError(text, vorx::ToUtf8(path));
  return false;
}

class Manager final : public ComObject<IAudioPluginManagerWide, IPluginList> {
 public:
  // The plug-ins are part of this module; it loads none from a folder.
  bool VORX_COM SetPluginFolder(const char*) override { return false; }
  bool VORX_COM SetPluginFolderWide(const char16_t*) override { return false; }
  bool VORX_COM Start() override {
    running_ = true;
    return true;
  }
  bool VORX_COM Shutdown() override {
    running_ = false;
    return true;
  }

  bool VORX_COM OpenDecoder(const char* path, const AudioFormat* format, IUnknownBase** decoder,
                            int32_t plugin, uint32_t flags, int32_t reserved,
                            IErrorObject** error) override {
    if (path == nullptr) return Fail(error, "No file was named.", u"");
    // The converted string is a temporary that lives until the whole call has returned, so the
    // pointer stays valid throughout OpenDecoderWide.
    return OpenDecoderWide(vorx::ConvertToWide(path).c_str(), format, decoder, plugin, flags,
                           reserved, error);
  }

  bool VORX_COM OpenDecoderWide(const char16_t* path, const AudioFormat* format,
                                IUnknownBase** decoder, int32_t plugin, uint32_t flags, int32_t,
                                IErrorObject** error) override {
    // Both outputs are cleared before any check can fail, so a refused call leaves no stale
    // pointer behind.
    if (error != nullptr) *error = nullptr;
    if (decoder == nullptr) return false;
    *decoder = nullptr;
    const std::u16string_view file = path == nullptr ? u"" : path;
    if (!running_) return Fail(error, "The audio plug-ins are not started.", file);
    if (file.empty()) return Fail(error, "No file was named.", file);
    // This tests the format the caller wants, not that of the file. A file at another rate passes
    // here and is left to CdAudioStream::Make.
    if (plugin != kAnyPlugin || flags != kOpenToDecode || !IsCdAudio(format)) {
      return Fail(error, "The decoders deliver CD audio only.", file);
    }
    const SourceKind kind = KindOf(file);
    // Ownership moves from source to stream to decoder; an early return on the way frees whatever
    // has been opened so far.
    std::unique_ptr<PcmSource> source =
        kind == SourceKind::Mp3 ? OpenMp3Source(file) : OpenSndfileSource(file);
    if (!source) return Fail(error, "The file cannot be opened or decoded.", file);
    std::unique_ptr<CdAudioStream> stream = CdAudioStream::Make(std::move(source));
    if (!stream) return Fail(error, "The sample rate of the file cannot be converted.", file);
    *decoder = MakeDecoder(std::move(stream), PluginOf(kind));
    return true;
  }

  bool VORX_COM CreateTargetItem(void* target, IUnknownBase** item, const int32_t* format,
                                 int32_t) override {
    if (item == nullptr) return false;
    *item = nullptr;
    // The target is recognised by address: it must be the very ITarget pointer that GetWavTarget
    // gives, which is borrowed and needs no release. `format` is read as three integers in the
    // order rate, bits, channels.
    if (!running_ || target != GetWavTarget() || format == nullptr ||
        format[0] != kCdAudioFormat.sample_rate || format[1] != kCdAudioFormat.bits_per_sample ||
        format[2] != kCdAudioFormat.channels) {
      return false;
    }
    *item = MakeWavTargetItem();
    return true;
  }

  // Its errors say all it knows.
  bool VORX_COM TranslateError(IErrorObject*, IErrorObject** better) override {
    if (better != nullptr) *better = nullptr;
    return false;
  }

  int32_t VORX_COM GetCount() override { return kPluginCount; }
  bool VORX_COM GetPlugin(int32_t index, IUnknownBase** plugin) override {
    if (plugin == nullptr) return false;
    *plugin = nullptr;
    // The index is the PluginId value: 0 to 3 are valid, 4 is refused. The check must precede the
    // cast. The plug-in comes with a reference added, which the caller has to release.
    if (index < 0 || index >= kPluginCount) return false;
    *plugin = audioplug::GetPlugin(static_cast<PluginId>(index));
    return *plugin != nullptr;
  }

  bool VORX_COM Reserved5() override { return false; }
  bool VORX_COM Reserved7() override { return false; }
  bool VORX_COM Reserved8() override { return false; }
  bool VORX_COM Reserved9() override { return false; }
  bool VORX_COM Reserved10() override { return false; }
  bool VORX_COM Reserved11() override { return false; }
  bool VORX_COM Reserved12() override { return false; }
  bool VORX_COM Reserved15() override { return false; }
  bool VORX_COM Reserved16() override { return false; }
  bool VORX_COM Reserved17() override { return false; }

 protected:
  void* Find(const Iid& iid) override {
    // Each interface is its own base with its own table pointer, so the cast has to happen before
    // the address becomes a `void*`.
    if (iid == kIidManagerWide) return static_cast<IAudioPluginManagerWide*>(this);
    if (iid == kIidPluginList) return static_cast<IPluginList*>(this);
    return nullptr;
  }

 private:
  // While false, opening decoders and making target items is refused; the plug-in list answers
  // regardless.
  bool running_ = false;
};

}  // namespace

}  // namespace vorx::audioplug

// Hands out a new manager with one reference.
extern "C" VORX_CDECL bool Getkelaudioplug(vorx::audio::IAudioPluginManager** manager) {
  // The new manager is not yet running: the caller has to call Start before it opens a decoder.
  if (manager == nullptr) return false;
  *manager = new vorx::audioplug::Manager();
  return true;
}
