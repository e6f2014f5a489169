#include "modules/audioplug/mp3_source.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "modules/audioplug/read_ahead_source.h"
#include "modules/audioplug/source_file.h"

namespace vorx::audioplug {
namespace {

// The plain C synthesis, which every build of the library has: the faster ones differ between
// processors in the last bit of some samples, and a disc must not depend on where it was made.
constexpr const char* kDecoderName = "generic";
// MPEG frames decoded ahead of a seek's target, enough to refill the largest bit reservoir at the
// lowest bit rate and the overlap of the transform.
constexpr off_t kSeekPreframes = 12;
// The synthesis turns through its window in steps that depend on where decoding started: from
// a multiple of this many MPEG frames after the start of a fresh stream, it stands as if it had
// decoded from the start, which makes the samples after a seek those of continuous decoding.
constexpr off_t kSynthesisCycle = 16;
// Samples decoded and dropped at once on the way to a seek's target.
constexpr int64_t kSkipPieceFrames = 4096;
// Decoding runs ahead of the burn on threads of its own, each taking pieces of this many MPEG
// frames of the file in turn: long enough that the frames decoded on the way in to a piece cost
// little, short enough that the workers share a track's start.
constexpr int64_t kPieceMpegFrames = 256;
constexpr int64_t kLayer3FrameSamples = 1152;
constexpr int kMostReadAheadWorkers = 4;

// The library wants one initialisation per process (a no-op since 1.27, but harmless).
bool InitialiseOnce() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

mpg123_ssize_t ReadFile(void* user, void* buffer, size_t count) {
  return static_cast<mpg123_ssize_t>(static_cast<SourceFile*>(user)->Read(buffer, count));
}
off_t SeekFile(void* user, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<SourceFile*>(user)->Seek(offset, whence));
}

std::string StringOf(const mpg123_string* text) {
  if (text == nullptr || text->p == nullptr || text->fill == 0) return {};
  return std::string(text->p, strnlen(text->p, text->fill));
}

// ID3v1 fields are Latin-1, padded with zeros or spaces.
std::string Latin1Field(const char* field, size_t size) {
  std::string text;
  for (size_t i = 0; i < size && field[i] != '\0'; ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

class Mp3Source final : public PcmSource {
 public:
  Mp3Source(std::unique_ptr<SourceFile> file, Handle handle, long rate, int channels,
            int64_t frames)
      : file_(std::move(file)), handle_(std::move(handle)), frames_(frames) {
    format_ = {static_cast<int32_t>(rate), 16, channels};
    ReadTags();
    KeepIndex();
  }

  const audio::AudioFormat& GetFileFormat() const override { return format_; }
  int64_t GetFrameCount() const override { return frames_; }
  int64_t Read(int16_t* frames, int64_t count) override {
    const size_t frame_bytes = sizeof(int16_t) * static_cast<size_t>(format_.channels);
    size_t done = 0;
    const int result =
        mpg123_read(handle_.get(), frames, static_cast<size_t>(count) * frame_bytes, &done);
    if (result != MPG123_OK && result != MPG123_DONE && done == 0) {
      return result == MPG123_NEW_FORMAT ? Read(frames, count) : -1;
    }
    return static_cast<int64_t>(done / frame_bytes);
  }
  // Reopens the stream, so that the synthesis starts afresh, decodes from an MPEG frame in step
  // with the start and drops what lies before the target.
  bool Seek(int64_t frame) override {
    if (frame < 0 || frame > frames_ || !Reopen()) return false;
    const off_t per_frame = mpg123_spf(handle_.get());
    if (per_frame <= 0) return false;
    // The target's MPEG frame or an earlier one: output starts after the encoder's delay.
    const off_t target = static_cast<off_t>(frame / per_frame);
    const off_t start = (target - kSeekPreframes) / kSynthesisCycle * kSynthesisCycle;
    if (start > 0) {
      if (mpg123_param(handle_.get(), MPG123_PREFRAMES, target - start, 0) != MPG123_OK ||
          mpg123_seek_frame(handle_.get(), target, SEEK_SET) < 0) {
        return false;
      }
    }
    const off_t at = mpg123_tell(handle_.get());
    return at >= 0 && at <= frame && Skip(frame - at);
  }
  std::vector<int64_t> GetMarks() const override { return {}; }
  const SourceTags& GetTags() const override { return tags_; }

 private:
  // The scan's exact index, which a reopened stream takes over instead of guessing.
  void KeepIndex() {
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    if (mpg123_index(handle_.get(), &offsets, &step, &fill) != MPG123_OK || offsets == nullptr) {
      return;
    }
    index_.assign(offsets, offsets + fill);
    index_step_ = step;
  }

  bool Reopen() {
    mpg123_close(handle_.get());
    if (file_->Seek(0, SEEK_SET) != 0 ||
        mpg123_open_handle(handle_.get(), file_.get()) != MPG123_OK) {
      return false;
    }
    if (!index_.empty() &&
        mpg123_set_index(handle_.get(), index_.data(), index_step_, index_.size()) != MPG123_OK) {
      return false;
    }
    // Reading the first frame's header gives the frame's length and the encoder's delay.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    return mpg123_getformat(handle_.get(), &rate, &channels, &encoding) == MPG123_OK;
  }

  bool Skip(int64_t count) {
    std::vector<int16_t> scratch(static_cast<size_t>(kSkipPieceFrames * format_.channels));
    while (count > 0) {
      const int64_t read = Read(scratch.data(), std::min(count, kSkipPieceFrames));
      if (read <= 0) return false;
      count -= read;
    }
    return true;
  }

  void ReadTags() {
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(handle_.get(), &v1, &v2) != MPG123_OK) return;
    if (v2 != nullptr) tags_ = {StringOf(v2->title), StringOf(v2->artist), StringOf(v2->album)};
    if (v1 != nullptr) {
      if (tags_.title.empty()) tags_.title = Latin1Field(v1->title, sizeof v1->title);
      if (tags_.artist.empty()) tags_.artist = Latin1Field(v1->artist, sizeof v1->artist);
      if (tags_.album.empty()) tags_.album = Latin1Field(v1->album, sizeof v1->album);
    }
  }

  std::unique_ptr<SourceFile> file_;
  Handle handle_;
  int64_t frames_;
  audio::AudioFormat format_;
  SourceTags tags_;
  std::vector<off_t> index_;
  off_t index_step_ = 0;
};

// Fixes the output to 16-bit samples at the file's own rate and channel count.
bool RestrictTo16Bits(mpg123_handle* handle) {
  if (mpg123_format_none(handle) != MPG123_OK) return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
        MPG123_OK) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<PcmSource> OpenMp3Stream(std::u16string_view path) {
  if (!InitialiseOnce()) return nullptr;
  auto file = std::make_unique<SourceFile>();
  if (file->Open(path, platform::FileAccess::Read)) return nullptr;
  Handle handle(mpg123_new(kDecoderName, nullptr));
  if (!handle) return nullptr;
  if (mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0) != MPG123_OK ||
      mpg123_param(handle.get(), MPG123_PREFRAMES, kSeekPreframes, 0) != MPG123_OK ||
      !RestrictTo16Bits(handle.get()) ||
      mpg123_replace_reader_handle(handle.get(), ReadFile, SeekFile, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle.get(), file.get()) != MPG123_OK) {
    return nullptr;
  }
  // The scan makes the length and the seek index exact.
  if (mpg123_scan(handle.get()) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return nullptr;
  const off_t frames = mpg123_length(handle.get());
  if (frames <= 0 || rate <= 0 || channels < 1) return nullptr;
  return std::make_unique<Mp3Source>(std::move(file), std::move(handle), rate, channels, frames);
}

int ReadAheadWorkers() {
  const auto processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, kMostReadAheadWorkers);
}

}  // namespace

std::unique_ptr<PcmSource> OpenMp3Source(std::u16string_view path) {
  std::unique_ptr<PcmSource> first = OpenMp3Stream(path);
  if (!first) return nullptr;
  return std::make_unique<ReadAheadSource>(
      std::move(first), [path = std::u16string(path)] { return OpenMp3Stream(path); },
      kPieceMpegFrames * kLayer3FrameSamples, ReadAheadWorkers());
}

}  // namespace vorx::audioplug
