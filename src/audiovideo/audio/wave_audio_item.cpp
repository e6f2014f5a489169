/*
 * Presents a PCM WAV file as a CD audio track, converting it while it is read. Binding only stores
 * the path and names; ScanSource then checks the chunks, finds the audio data and fits the track's
 * range to it. Open, SeekBytes and ReadSamples refuse to work until a scan has succeeded. Sizes
 * and positions passed in by callers count CD bytes, while the file position counts source bytes,
 * and `size_factor_` links the two. Converted bytes that do not fit into one read wait in
 * `carry_`, which opening and seeking empty.
 */
#include "audiovideo/audio/wave_audio_item.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "audiovideo/audio/sample_conversion.h"
#include "core/text/message_file.h"
#include "formats/riff/wave.h"
#include "foundation/files/file_settings.h"
#include "foundation/files/portable_file.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr char16_t kSource[] = u"WaveAudioItem";
constexpr int32_t kMinimumWaveFrames = 150;  // 2 seconds
constexpr uint32_t kMaxPadBytes = 4;
constexpr size_t kIsrcLength = 12;
constexpr int32_t kBitsPerByte = 8;
constexpr int32_t kWideSampleRate = 48000;

// Returns false so that a caller can record the error and leave in one statement; FailRead does
// the same with the -1 of a failed read.
bool Fail(int32_t line, WaveItemError code) {
  ERRAdd(CWaveAudioItemError(line, code));
  return false;
}

int32_t FailRead(int32_t line, WaveItemError code) {
  Fail(line, code);
  return -1;
}

// The sample width is derived from the block size, not taken from the header's own field. A 24-bit
// stereo file has 6 / 2 * 8 = 24 bits and is refused. The test for zero channels must come before
// the division.
bool IsAcceptedFormat(const riff::WaveFormat& format) {
  const int32_t channels = format.channels;
  if (channels == 0) return false;
  const int32_t bits = format.block_align / channels * kBitsPerByte;
  if (format.sample_rate == kWideSampleRate) return channels == 2 && format.block_align == 4;
  const bool rate = format.sample_rate == 11025 || format.sample_rate == 22050 ||
                    format.sample_rate == kCdSampleRate;
  return rate && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

// CD bytes per source byte, in integer steps as the formats have always been sized: 0 for 48 kHz.
uint32_t SizeFactor(const AudioFormat& format) {
  // Each quotient is one kind of growth: 22050 Hz mono 8-bit audio gives 2 * 2 * 2 = 8, the same
  // factor as its row in the replication table.
  return static_cast<uint32_t>((kCdSampleRate / format.sample_rate) *
                               (kCdBitsPerSample / format.bits_per_sample) *
                               (kCdChannels / format.channels));
}

std::optional<riff::ChunkHeader> ReadChunkHeader(PFile& file) {
  std::array<uint8_t, riff::ChunkHeader::kSize> bytes{};
  uint32_t read = 0;
  // A read can succeed with fewer bytes at the end of the file, so the count is checked too; this
  // is what ends a search for a chunk that is not there.
  if (file.Read(bytes.data(), bytes.size(), &read) != kFileOk || read != bytes.size()) {
    return std::nullopt;
  }
  return riff::ChunkHeader::Parse(bytes);
}

// Walks the chunks from `at` to the one with `id`: true with `at` on its data.
bool FindChunk(PFile& file, const riff::FourCc& id, uint64_t& at, uint32_t& size) {
  // `at` grows by at least one header per turn, so the walk cannot stay in place, and its 64 bits
  // hold the sum of many 32-bit chunk sizes. When the search fails, `at` has already moved and
  // must not be used again.
  for (;;) {
    if (file.Seek(SeekOrigin::Start, static_cast<int64_t>(at)) != kFileOk) return false;
    const std::optional<riff::ChunkHeader> chunk = ReadChunkHeader(file);
    if (!chunk) return false;
    at += riff::ChunkHeader::kSize;
    if (chunk->id == id) {
      size = chunk->size;
      return true;
    }
    at += chunk->PaddedSize();
  }
}

std::u16string_view FileNameOf(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot, so "a.b.wav" gives "a.b". Without a dot the whole name stays; ".wav" gives
// an empty title.
std::u16string_view TitleOf(std::u16string_view file_name) {
  return file_name.substr(0, file_name.find_last_of(u'.'));
}

}  // namespace

CWaveAudioItemError::CWaveAudioItemError(int32_t source_line, WaveItemError code)
    : CVorxError(kSource, source_line, static_cast<int32_t>(code)) {
  SetFatal(code != WaveItemError{0});
}

CVorxError::Lines CWaveAudioItemError::Describe(DescriptionStyle style) const {
  Lines lines = CVorxError::Describe(style);
  if (lines.empty()) lines.push_back(u"Unknown waveaudioitem error");
  return lines;
}

CWaveAudioItem::CWaveAudioItem(std::u16string_view path)
    : artist_(LoadApiString(api_text::kUnknown)) {
  BindFile(path);
}

CWaveAudioItem::~CWaveAudioItem() {
  EndUse();
  file_.reset();
}

// Does not touch the file. A path without a title part, such as an empty one, leaves title and
// display name as they were and only resets the artist.
void CWaveAudioItem::BindFile(std::u16string_view path) {
  path_ = path;
  scanned_ = false;
  const std::u16string_view file_name = FileNameOf(path);
  if (TitleOf(file_name).empty()) {
    artist_ = LoadApiString(api_text::kUnknown);
    return;
  }
  title_ = TitleOf(file_name);
  display_name_ = file_name;
}

// Works on a file object of its own, apart from the one used for reading, and sets `scanned_` only
// after the last check, so that every failure leaves the item unscanned.
bool CWaveAudioItem::ScanSource() {
  scanned_ = false;
  CPortableFile file(path_, OpenMode::Read);
  if (file.GetError() != kFileOk) return Fail(__LINE__, WaveItemError::CannotOpen);
  if (!CheckFile(file)) return false;
  cd_size_ = data_size_ * size_factor_;
  const int32_t length = static_cast<int32_t>(cd_size_ / kCdFrameBytes);
  // A range of 0 to 0 counts as not set and becomes the whole file. One that ends too late is cut:
  // with 750 frames of audio, 100 to 900 becomes 100 to 750. The minimum length is tested after
  // that, so 700 to 900, cut to 50 frames, is refused.
  if (ToCdFrames(GetRangeStart()) == 0 && ToCdFrames(GetRangeEnd()) == 0) {
    SetRange(CRational::FromFrames(0), CRational::FromFrames(length));
  } else if (ToCdFrames(GetRangeEnd()) > length) {
    SetRange(CRational::FromFrames(std::min(ToCdFrames(GetRangeStart()), length)),
             CRational::FromFrames(length));
  }
  if (ToCdFrames(GetRangeEnd()) - ToCdFrames(GetRangeStart()) < kMinimumWaveFrames) {
    AddTextError(u"wave file must be at least 2 seconds long", kSource, __LINE__);
    return false;
  }
  scanned_ = true;
  return true;
}

bool CWaveAudioItem::CheckFile(PFile& file) {
  std::array<uint8_t, riff::RiffHeader::kSize> head{};
  uint32_t read = 0;
  if (file.Read(head.data(), head.size(), &read) != kFileOk) {
    return Fail(__LINE__, WaveItemError::ReadFailed);
  }
  const std::optional<riff::RiffHeader> riff = riff::RiffHeader::Parse(ByteView(head.data(), read));
  if (!riff || riff->form != riff::kWaveForm) return Fail(__LINE__, WaveItemError::MissingChunk);

  uint64_t at = riff::RiffHeader::kSize;
  uint32_t size = 0;
  if (!FindChunk(file, riff::kFormatId, at, size))
    return Fail(__LINE__, WaveItemError::MissingChunk);
  std::array<uint8_t, riff::WaveFormat::kPcmSize> format_bytes{};
  // Only the PCM part of the format chunk is read; a longer chunk is passed over by its stated
  // size further down.
  const uint32_t wanted = std::min<uint32_t>(size, format_bytes.size());
  if (file.Read(format_bytes.data(), wanted, &read) != kFileOk) {
    return Fail(__LINE__, WaveItemError::ReadFailed);
  }
  const std::optional<riff::WaveFormat> format =
      riff::WaveFormat::Parse(ByteView(format_bytes.data(), std::min(read, wanted)));
  if (!format) return Fail(__LINE__, WaveItemError::ReadFailed);
  if (format->format_tag != riff::WaveFormat::kPcmTag) return Fail(__LINE__, WaveItemError::NotPcm);
  if (!IsAcceptedFormat(*format)) return Fail(__LINE__, WaveItemError::NotAccepted);

  // Chunks start at even offsets, so an odd size is followed by a pad byte. The data chunk is
  // searched for only behind the format chunk.
  at += uint64_t{size} + (size & 1);
  if (!FindChunk(file, riff::kDataId, at, size)) return Fail(__LINE__, WaveItemError::MissingChunk);
  // The members are set only after the last check that can fail, so a refused file does not leave
  // a half-changed format.
  format_ = {static_cast<int32_t>(format->sample_rate),
             format->block_align / format->channels * kBitsPerByte, format->channels};
  block_align_ = format->block_align;
  data_offset_ = at;
  // A data chunk may claim more than the file holds; only what it holds is audio.
  const int64_t file_size = file.GetLength();
  // With 1000 bytes in the file and data at 44, a claim of 2000 becomes 956. The inner minimum
  // keeps the subtraction from wrapping when the data would start past the end. If the length
  // cannot be had, the claim is used.
  data_size_ = file_size < 0 ? size
                             : std::min<uint64_t>(
                                   size, uint64_t(file_size) - std::min(uint64_t(file_size), at));
  size_factor_ = SizeFactor(format_);
  return true;
}

bool CWaveAudioItem::OpenFile() {
  if (file_) return true;
  OpenMode mode = OpenMode::Read;
  if (IsUnbuffered(UnbufferedUse::WaveFiles)) mode = mode | OpenMode::Unbuffered;
  auto file = std::make_unique<CPortableFile>(path_, mode);
  if (file->GetError() != kFileOk) return Fail(__LINE__, WaveItemError::CannotOpen);
  file_ = std::move(file);
  return true;
}

bool CWaveAudioItem::Open() {
  if (!scanned_) return Fail(__LINE__, WaveItemError::NotScanned);
  if (!OpenFile()) return false;
  // The start is in CD bytes and is divided down to source bytes: one second is 176400 CD bytes,
  // which for 22050 Hz mono 16-bit audio with factor 4 is 44100 bytes of the file.
  const uint64_t skipped = TimeToBytes(GetEffectiveStart()) / size_factor_;
  if (file_->Seek(SeekOrigin::Start, static_cast<int64_t>(data_offset_ + skipped)) != kFileOk) {
    return Fail(__LINE__, WaveItemError::ReadFailed);
  }
  read_position_ = skipped;
  carry_.clear();
  return CAbstractAudioItem::Open();
}

void CWaveAudioItem::Close() {
  CAbstractAudioItem::Close();
  file_.reset();
}

// `byte` counts from the start of the audio data, not of the range. It has to fall on a source
// frame, which is at most 16 CD bytes; every whole CD frame does, as 2352 is 147 * 16.
bool CWaveAudioItem::SeekBytes(uint64_t byte) {
  if (!scanned_) return Fail(__LINE__, WaveItemError::NotScanned);
  if (!file_ && !Open()) return false;
  read_position_ = byte / size_factor_;
  carry_.clear();
  if (file_->Seek(SeekOrigin::Start, static_cast<int64_t>(data_offset_ + read_position_)) !=
      kFileOk) {
    return Fail(__LINE__, WaveItemError::ReadFailed);
  }
  return true;
}

// CD audio comes in whole source frames: what a read leaves of its last one waits for the next.
int32_t CWaveAudioItem::ReadSamples(void* buffer, uint32_t size, uint32_t* read) {
  if (!buffer || !read || !file_) return FailRead(__LINE__, WaveItemError::BadArguments);
  if (!scanned_) return FailRead(__LINE__, WaveItemError::NotScanned);
  *read = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Whatever is not filled below stays silent, while `read` tells how much was delivered.
  std::memset(out, 0, size);
  const size_t carried = std::min<size_t>(carry_.size(), size);
  std::copy_n(carry_.begin(), carried, out);
  carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(carried));
  const uint32_t wanted = size - static_cast<uint32_t>(carried);
  const uint64_t left = data_size_ - std::min(data_size_, read_position_);
  const uint32_t frame_bytes = static_cast<uint32_t>(block_align_);
  const uint32_t cd_frame_bytes = frame_bytes * size_factor_;
  // Rounds up to whole source frames. For 11025 Hz mono 16-bit audio a frame of 2 bytes becomes
  // 16; a read of 100 takes 7 frames, converts 112 bytes and carries 12. The next read of 100 uses
  // those 12 and needs 6 frames for the other 88. An incomplete frame at the end of the data is
  // never read.
  const uint64_t frames =
      std::min<uint64_t>((wanted + cd_frame_bytes - 1) / cd_frame_bytes, left / frame_bytes);
  const auto source_size = static_cast<uint32_t>(frames * frame_bytes);
  // Reached at the end of the data, or when the carried bytes alone filled the buffer. Neither is
  // an error.
  if (source_size == 0) {
    *read = static_cast<uint32_t>(carried);
    return 0;
  }
  const uint32_t converted_size = source_size * size_factor_;
  uint8_t* converted = out + carried;
  // The rounded-up output can be larger than the space left in the caller's buffer; only then does
  // it go through a buffer of its own.
  if (converted_size > wanted) {
    converted_bytes_.resize(converted_size);
    converted = converted_bytes_.data();
  }
  uint32_t got = 0;
  // Factor 1 means the file already holds 44100 Hz stereo 16-bit audio, so it is read straight to
  // its destination.
  if (size_factor_ == 1) {
    if (file_->Read(converted, source_size, &got) != kFileOk) {
      return FailRead(__LINE__, WaveItemError::ReadFailed);
    }
  } else {
    // 8-bit samples are unsigned, so their silence is 0x80; zeros would be converted to the lowest
    // sample value.
    const uint8_t silence = format_.bits_per_sample == 8 ? 0x80 : 0;
    source_bytes_.assign(source_size + kMaxPadBytes, silence);
    if (file_->Read(source_bytes_.data(), source_size, &got) != kFileOk) {
      return FailRead(__LINE__, WaveItemError::ReadFailed);
    }
    const ReplicationRow* row =
        FindReplication(format_.sample_rate, block_align_, format_.channels);
    if (!row) return FailRead(__LINE__, WaveItemError::NotAccepted);
    row->kernel(source_bytes_.data(), converted, static_cast<uint32_t>(frames));
  }
  read_position_ += source_size;
  const uint32_t delivered = std::min(converted_size, wanted);
  if (converted != out + carried) {
    std::copy_n(converted, delivered, out + carried);
    // Overwrites nothing that is still waiting: new data is read only when `wanted` is above 0,
    // and then the old carry has been used up.
    carry_.assign(converted + delivered, converted + converted_size);
  }
  *read = static_cast<uint32_t>(carried) + delivered;
  return 0;
}

// The length of the whole audio data, not of the range; an incomplete last CD frame is not
// counted.
uint32_t CWaveAudioItem::GetSizeInBlocks() const {
  return static_cast<uint32_t>(cd_size_ / kCdFrameBytes);
}

bool CWaveAudioItem::GetTrackInfo(TrackProperties& track) {
  FillAudioTrackInfo(track, isrc_);
  return true;
}

// A negative pause becomes 0. `last_pause_` keeps the latest pause that was not 0, so switching
// the pause off does not lose its length.
void CWaveAudioItem::SetPositions(CRational pause) {
  pause_ = std::max(0, ToCdFrames(pause));
  if (pause_ != 0) last_pause_ = pause_;
}

void CWaveAudioItem::SetISRC(std::string_view isrc) {
  isrc_ = isrc.substr(0, std::min(isrc.size(), kIsrcLength));
}

}  // namespace vorx
