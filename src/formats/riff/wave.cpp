#include "formats/riff/wave.h"

#include <algorithm>

#include "foundation/bytes/endian.h"

namespace vorx::riff {
namespace {

// Offsets within the "fmt " chunk's data.
constexpr size_t kFormatTagOffset = 0;
constexpr size_t kChannelsOffset = 2;
constexpr size_t kSampleRateOffset = 4;
constexpr size_t kByteRateOffset = 8;
constexpr size_t kBlockAlignOffset = 12;
constexpr size_t kBitsOffset = 14;

// The size of a chunk's header and the form type that a RIFF chunk's size covers.
constexpr uint32_t kFormSize = 4;

FourCc FourCcAt(ByteView bytes, size_t at) {
  FourCc code{};
  std::copy_n(bytes.data() + at, code.size(), reinterpret_cast<uint8_t*>(code.data()));
  return code;
}

void PutFourCc(uint8_t* field, const FourCc& code) {
  std::copy(code.begin(), code.end(), reinterpret_cast<char*>(field));
}

}  // namespace

std::optional<ChunkHeader> ChunkHeader::Parse(ByteView bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  return ChunkHeader{FourCcAt(bytes, 0), bytes.Le32(4)};
}

std::array<uint8_t, ChunkHeader::kSize> ChunkHeader::Write() const {
  std::array<uint8_t, kSize> bytes{};
  PutFourCc(&bytes[0], id);
  WriteLittleEndian32(&bytes[4], size);
  return bytes;
}

std::optional<RiffHeader> RiffHeader::Parse(ByteView bytes) {
  const std::optional<ChunkHeader> chunk = ChunkHeader::Parse(bytes);
  if (!chunk || chunk->id != kRiffId || bytes.size() < kSize) return std::nullopt;
  return RiffHeader{chunk->size, FourCcAt(bytes, ChunkHeader::kSize)};
}

std::array<uint8_t, RiffHeader::kSize> RiffHeader::Write() const {
  std::array<uint8_t, kSize> bytes{};
  const auto chunk = ChunkHeader{kRiffId, size}.Write();
  std::copy(chunk.begin(), chunk.end(), bytes.begin());
  PutFourCc(&bytes[ChunkHeader::kSize], form);
  return bytes;
}

std::optional<WaveFormat> WaveFormat::Parse(ByteView bytes) {
  if (bytes.size() < kCommonSize) return std::nullopt;
  return WaveFormat{
      .format_tag = bytes.Le16(kFormatTagOffset),
      .channels = bytes.Le16(kChannelsOffset),
      .sample_rate = bytes.Le32(kSampleRateOffset),
      .byte_rate = bytes.Le32(kByteRateOffset),
      .block_align = bytes.Le16(kBlockAlignOffset),
      .bits_per_sample = bytes.size() >= kPcmSize ? bytes.Le16(kBitsOffset) : uint16_t{0},
  };
}

std::array<uint8_t, WaveFormat::kPcmSize> WaveFormat::Write() const {
  std::array<uint8_t, kPcmSize> bytes{};
  WriteLittleEndian16(&bytes[kFormatTagOffset], format_tag);
  WriteLittleEndian16(&bytes[kChannelsOffset], channels);
  WriteLittleEndian32(&bytes[kSampleRateOffset], sample_rate);
  WriteLittleEndian32(&bytes[kByteRateOffset], byte_rate);
  WriteLittleEndian16(&bytes[kBlockAlignOffset], block_align);
  WriteLittleEndian16(&bytes[kBitsOffset], bits_per_sample);
  return bytes;
}

WaveFormat WaveFormat::Pcm(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample) {
  const uint16_t sample_bytes = bits_per_sample / 8;
  return {.format_tag = kPcmTag,
          .channels = channels,
          .sample_rate = sample_rate,
          .byte_rate = sample_bytes * sample_rate * channels,
          .block_align = static_cast<uint16_t>(channels * sample_bytes),
          .bits_per_sample = bits_per_sample};
}

std::array<uint8_t, PlainWaveHeader::kSize> PlainWaveHeader::Write(const WaveFormat& format,
                                                                   uint32_t data_size) {
  constexpr uint32_t kFormatChunkSize = ChunkHeader::kSize + WaveFormat::kPcmSize;
  std::array<uint8_t, kSize> bytes{};
  uint8_t* at = bytes.data();
  const auto put = [&](const auto& part) { at = std::copy(part.begin(), part.end(), at); };
  // The sizes wrap to 32 bits for data beyond 4 GiB.
  const auto riff_size =
      static_cast<uint32_t>(kFormSize + kFormatChunkSize + ChunkHeader::kSize + data_size);
  put(RiffHeader{riff_size, kWaveForm}.Write());
  put(ChunkHeader{kFormatId, WaveFormat::kPcmSize}.Write());
  put(format.Write());
  put(ChunkHeader{kDataId, data_size}.Write());
  return bytes;
}

}  // namespace vorx::riff
