/*
 * Opens WAV and AIFF sound through libsndfile and serves it as 16-bit frames. OpenSndfileSource
 * opens the file, lets libsndfile identify it and refuses other kinds; the source then owns both
 * handles. Its constructor collects format, tags and marks once, so only Read and Seek touch the
 * sound later, and they share its one read position.
 */
#include "modules/audioplug/sndfile_source.h"

#include <sndfile.h>

#include <algorithm>

#include "modules/audioplug/sndfile_io.h"

namespace vorx::audioplug {
namespace {

int BitsOf(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    // Subtypes not named above, compressed ones among them, count as 16 bits, the width that Read
    // delivers.
    default: return 16;
  }
}

bool IsWavOrAiff(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
         major == SF_FORMAT_AIFF;
}

std::string StringOf(SNDFILE* file, int kind) {
  // libsndfile gives null for a tag the file lacks, and a std::string must not be built from null.
  const char* text = sf_get_string(file, kind);
  return text == nullptr ? std::string() : std::string(text);
}

class SndfileSource final : public PcmSource {
 public:
  SndfileSource(std::unique_ptr<SourceFile> file, SNDFILE* sound, const SF_INFO& info)
      : file_(std::move(file)), sound_(sound), info_(info) {
    format_ = {info.samplerate, BitsOf(info.format), info.channels};
    tags_ = {StringOf(sound, SF_STR_TITLE), StringOf(sound, SF_STR_ARTIST),
             StringOf(sound, SF_STR_ALBUM)};
    ReadMarks();
  }
  // The sound closes in the destructor's body, while file_ still exists for the callbacks.
  ~SndfileSource() override { sf_close(sound_); }

  // Describes the file, not the buffer: a 24-bit file reports 24, yet Read converts its samples to
  // int16_t.
  const audio::AudioFormat& GetFileFormat() const override { return format_; }
  int64_t GetFrameCount() const override { return info_.frames; }
  int64_t Read(int16_t* frames, int64_t count) override {
    const sf_count_t read = sf_readf_short(sound_, frames, count);
    // Zero frames can mean the end or a failure, and only the sound's error state tells them
    // apart.
    if (read == 0 && sf_error(sound_) != SF_ERR_NO_ERROR) return -1;
    return read;
  }
  bool Seek(int64_t frame) override { return sf_seek(sound_, frame, SEEK_SET) == frame; }
  std::vector<int64_t> GetMarks() const override { return marks_; }
  const SourceTags& GetTags() const override { return tags_; }

 private:
  // The cue points of a WAV file and the markers of an AIFF file.
  void ReadMarks() {
    uint32_t count = 0;
    if (sf_command(sound_, SFC_GET_CUE_COUNT, &count, sizeof count) == SF_FALSE || count == 0) {
      return;
    }
    auto cues = std::make_unique<SF_CUES>();
    if (sf_command(sound_, SFC_GET_CUE, cues.get(), sizeof *cues) == SF_FALSE) return;
    // The count is held to the fixed array, so the loop cannot run past it.
    const uint32_t held = std::min<uint32_t>(cues->cue_count, std::size(cues->cue_points));
    for (uint32_t i = 0; i < held; ++i) marks_.push_back(cues->cue_points[i].sample_offset);
  }

  std::unique_ptr<SourceFile> file_;
  SNDFILE* sound_;
  SF_INFO info_;
  audio::AudioFormat format_;
  SourceTags tags_;
  std::vector<int64_t> marks_;
};

}  // namespace

std::unique_ptr<PcmSource> OpenSndfileSource(std::u16string_view path) {
  auto file = std::make_unique<SourceFile>();
  if (file->Open(path, platform::FileAccess::Read)) return nullptr;
  SF_INFO info = {};
  // libsndfile keeps this raw pointer. Moving the unique_ptr into the source later leaves the
  // SourceFile at the same address.
  SNDFILE* sound = sf_open_virtual(SourceFileIo(), SFM_READ, &info, file.get());
  if (sound == nullptr) return nullptr;
  if (!IsWavOrAiff(info.format) || info.channels < 1 || info.samplerate < 1) {
    // No source owns the sound yet, so it is closed by hand, before file goes away.
    sf_close(sound);
    return nullptr;
  }
  return std::make_unique<SndfileSource>(std::move(file), sound, info);
}

}  // namespace vorx::audioplug
