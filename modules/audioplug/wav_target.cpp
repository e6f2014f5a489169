/*
 * Stores raw CD audio as a WAV file through libsndfile and a SourceFile. The sound handle doubles
 * as the state: it is set from a successful Start until Close, and the calls accept or refuse by
 * it. Stop and the destructor share Close, so an item released in mid-recording still gets its
 * header completed.
 */
#include <sndfile.h>

#include <string>

#include "modules/audioplug/objects.h"
#include "modules/audioplug/sndfile_io.h"

namespace vorx::audioplug {
namespace {

using namespace audio;

// Writes the CD audio it is given into a WAV file: Prepare names the file, Start creates it,
// Write appends, Stop completes its header and closes it.
class WavTargetItem final : public ComObject<ITargetSink, IControl, IDescription, IInfo> {
 public:
  ~WavTargetItem() override { Close(); }

  bool VORX_COM Write(const void* data, int32_t size, int32_t* reserved_out, int32_t) override {
    if (reserved_out != nullptr) *reserved_out = 0;
    // Only whole CD frames are taken; a size of 0 passes.
    if (sound_ == nullptr || data == nullptr || size < 0 || size % kCdFrameBytes != 0) {
      return false;
    }
    // The bytes go out unconverted, so they must already have the layout that Start declares:
    // 16-bit little-endian samples.
    return sf_write_raw(sound_, data, size) == size;
  }

  bool VORX_COM Start(int32_t) override {
    if (sound_ != nullptr || path_.empty()) return false;
    if (file_.Open(path_, platform::FileAccess::ReadWrite)) return false;
    SF_INFO info = {};
    info.samplerate = kCdAudioFormat.sample_rate;
    info.channels = kCdAudioFormat.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    sound_ = sf_open_virtual(SourceFileIo(), SFM_WRITE, &info, &file_);
    // Without this the file would stay open with no sound to close it, since Close does nothing
    // while sound_ is null.
    if (sound_ == nullptr) file_.Close();
    return sound_ != nullptr;
  }
  // Fails when the file could not be completed.
  bool VORX_COM Stop(int32_t) override { return sound_ != nullptr && Close(); }
  bool VORX_COM IsStarted() override { return sound_ != nullptr; }

  bool VORX_COM Prepare(intptr_t value, int32_t) override {
    // The integer carries a pointer to zero-terminated text, which is copied and need not outlive
    // the call.
    const auto* path = reinterpret_cast<const char16_t*>(value);
    if (path == nullptr || *path == u'\0' || sound_ != nullptr) return false;
    path_ = path;
    return true;
  }
  int32_t VORX_COM HasAudio() override { return 0; }

  bool VORX_COM GetPlugin(IUnknownBase** plugin) override {
    if (plugin == nullptr) return false;
    *plugin = audioplug::GetPlugin(PluginId::WavTarget);
    return *plugin != nullptr;
  }
  uint32_t VORX_COM GetFlags() override { return 0; }

 protected:
  void* Find(const Iid& iid) override {
    // Each cast yields the address of that interface's own base; a bare this would be wrong behind
    // a void pointer.
    if (iid == kIidTargetSink) return static_cast<ITargetSink*>(this);
    if (iid == kIidControl) return static_cast<IControl*>(this);
    if (iid == kIidDescription) return static_cast<IDescription*>(this);
    if (iid == kIidInfo) return static_cast<IInfo*>(this);
    return nullptr;
  }

 private:
  bool Close() {
    if (sound_ == nullptr) return true;
    sf_write_sync(sound_);
    // The error is read before sf_close, which frees the handle.
    const bool written = sf_error(sound_) == SF_ERR_NO_ERROR;
    // Closing still writes through file_, so file_ closes after it.
    const bool closed = sf_close(sound_) == 0;
    sound_ = nullptr;
    // file_.Close() stands first in the condition so that it runs even after a failed write.
    return file_.Close() == platform::kSuccess && written && closed;
  }

  std::u16string path_;
  SourceFile file_;
  SNDFILE* sound_ = nullptr;
};

}  // namespace

IUnknownBase* MakeWavTargetItem() { return (new WavTargetItem())->Identity(); }

}  // namespace vorx::audioplug
