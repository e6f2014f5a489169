/*
 * Turns a stream of CD audio into a WAV file, reducing rate, channels and depth on the way when
 * the target format asks for it. The first Write() creates the file with a header for no data, and
 * WriteBytes() adds up in written_ what goes out. Input that needs reducing passes through
 * WriteConverted(), which keeps an incomplete tail in pending_ for the next call. Close() writes
 * the header again with the real data size, so the header is right only after it.
 */
#include "audiovideo/audio/wave_pfile.h"

#include "audiovideo/audio/audio_item.h"
#include "audiovideo/audio/sample_conversion.h"
#include "formats/riff/wave.h"
#include "foundation/files/portable_file.h"

namespace vorx {
namespace {

constexpr int32_t kMinBits = 8;
constexpr int32_t kMaxBits = 16;

}  // namespace

CWavePFile::CWavePFile(std::u16string_view path, int32_t rate, int32_t channels, int32_t bits)
    : path_(path), rate_(rate), channels_(channels), bits_(bits) {
  const bool accepted = !path.empty() && rate != 0 && (channels == 1 || channels == 2) &&
                        bits >= kMinBits && bits <= kMaxBits;
  // A refused format is only noted here: Write() tests error_ before it opens anything, so no file
  // is created.
  if (!accepted) error_ = kFileFailed;
}

CWavePFile::~CWavePFile() { Close(); }

bool CWavePFile::IsCdAudio() const {
  return rate_ == kCdSampleRate && channels_ == kCdChannels && bits_ == kCdBitsPerSample;
}

FileError CWavePFile::OpenFile() {
  auto file = std::make_unique<CPortableFile>(path_, OpenMode::Write);
  if (file->Open() != kFileOk) return kFileFailed;
  file_ = std::move(file);
  // The lengths stay those of an empty file until Close().
  const auto format = riff::WaveFormat::Pcm(
      static_cast<uint32_t>(rate_), static_cast<uint16_t>(channels_), static_cast<uint16_t>(bits_));
  const auto header = riff::PlainWaveHeader::Write(format, 0);
  // The header goes through WriteBytes() so that written_ counts it; Close() relies on this when
  // it subtracts the header size.
  return WriteBytes(header.data(), header.size());
}

FileError CWavePFile::WriteBytes(const uint8_t* data, size_t size) {
  uint32_t done = 0;
  if (file_->Write(data, static_cast<uint32_t>(size), &done) != kFileOk || done != size) {
    return kFileFailed;
  }
  written_ += size;
  return kFileOk;
}

FileError CWavePFile::Write(const void* data, uint32_t count, uint32_t* written) {
  if (!written || (!data && count > 0) || error_ != kFileOk) return kFileFailed;
  *written = 0;
  // A write of 0 bytes gets here too and creates a file with just a header.
  if (!file_ && OpenFile() != kFileOk) return kFileFailed;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // CD audio goes out as it comes, so none of it ever waits.
  if (IsCdAudio()) {
    if (WriteBytes(bytes, count) != kFileOk) return kFileFailed;
    *written = count;
    return kFileOk;
  }
  // The bytes left from the last call go before the new ones, which keeps the samples in order.
  std::vector<uint8_t> block = std::move(pending_);
  pending_ = {};
  block.insert(block.end(), bytes, bytes + count);
  if (WriteConverted(block) != kFileOk) return kFileFailed;
  // Every byte was written or is kept for the next write.
  *written = count;
  return kFileOk;
}

FileError CWavePFile::WriteConverted(std::vector<uint8_t>& block) {
  const ReductionRow* row = FindReduction(channels_, rate_, bits_);
  if (!row) return kFileFailed;
  // Only whole units can be reduced. With a unit of 16 bytes and a block of 70, whole is 64, or 16
  // stereo frames of 4 bytes, and 6 bytes wait in pending_.
  const size_t whole = block.size() / row->unit * row->unit;
  if (whole > 0) {
    uint64_t bytes = 0;
    uint32_t unit = 0;
    const auto frames = static_cast<uint32_t>(whole / kStereoFrameBytes);
    // With null buffers this call only reckons the output size; the second one fills a buffer of
    // that size.
    ReduceCdAudio(nullptr, frames, channels_, rate_, bits_, nullptr, &bytes, &unit);
    std::vector<uint8_t> converted(bytes);
    ReduceCdAudio(block.data(), frames, channels_, rate_, bits_, converted.data(), &bytes, &unit);
    if (WriteBytes(converted.data(), converted.size()) != kFileOk) return kFileFailed;
  }
  pending_.assign(block.begin() + static_cast<std::ptrdiff_t>(whole), block.end());
  return kFileOk;
}

FileError CWavePFile::GetPosition(uint64_t* position) {
  if (!position) return kFileFailed;
  *position = written_;
  return kFileOk;
}

// Always closes; a failure anywhere, earlier writes included, is answered.
FileError CWavePFile::Close() {
  pending_.clear();
  if (!file_) return kFileOk;
  const auto format = riff::WaveFormat::Pcm(
      static_cast<uint32_t>(rate_), static_cast<uint16_t>(channels_), static_cast<uint16_t>(bits_));
  const auto data_size = static_cast<uint32_t>(written_ - riff::PlainWaveHeader::kSize);
  const auto header = riff::PlainWaveHeader::Write(format, data_size);
  uint32_t done = 0;
  const bool header_written = file_->Seek(SeekOrigin::Start, 0) == kFileOk &&
                              file_->Write(header.data(), header.size(), &done) == kFileOk &&
                              done == header.size();
  // The file is closed even when the header could not be written, and both results count.
  const bool closed = file_->Close() == kFileOk;
  file_.reset();
  return header_written && closed ? kFileOk : kFileFailed;
}

FileError CWavePFile::Delete() {
  Close();
  if (path_.empty()) return kFileFailed;
  return CPortableFile(path_, OpenMode::Write).Delete() == kFileOk ? kFileOk : kFileFailed;
}

}  // namespace vorx
