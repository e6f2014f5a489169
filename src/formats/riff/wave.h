// The RIFF container and its WAVE form: chunk headers, the PCM format chunk and the plain 44-byte
// header of a PCM file (the Multimedia Programming Interface and Data Specifications 1.0, RIFF
// and WAVE). All numbers are little-endian; a chunk's data is padded to an even length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx::riff {

using FourCc = std::array<char, 4>;

inline constexpr FourCc kRiffId{'R', 'I', 'F', 'F'};
inline constexpr FourCc kWaveForm{'W', 'A', 'V', 'E'};
inline constexpr FourCc kFormatId{'f', 'm', 't', ' '};
inline constexpr FourCc kDataId{'d', 'a', 't', 'a'};

// Eight bytes in front of each chunk's data.
struct ChunkHeader {
  static constexpr size_t kSize = 8;

  FourCc id{};
  uint32_t size = 0;  // of the data, without the pad byte

  uint64_t PaddedSize() const { return uint64_t{size} + (size & 1); }

  static std::optional<ChunkHeader> Parse(ByteView bytes);
  std::array<uint8_t, kSize> Write() const;
};

// The first chunk of a file: "RIFF", its size, and the form type that begins its data.
struct RiffHeader {
  static constexpr size_t kSize = 12;

  uint32_t size = 0;
  FourCc form{};

  static std::optional<RiffHeader> Parse(ByteView bytes);  // nothing unless it is "RIFF"
  std::array<uint8_t, kSize> Write() const;
};

// The common fields of the "fmt " chunk; PCM adds the bits per sample.
struct WaveFormat {
  static constexpr size_t kCommonSize = 14;
  static constexpr size_t kPcmSize = 16;
  static constexpr uint16_t kPcmTag = 1;

  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;  // 0 when the chunk ends after the common fields

  static std::optional<WaveFormat> Parse(ByteView bytes);  // nothing below 14 bytes
  std::array<uint8_t, kPcmSize> Write() const;

  static WaveFormat Pcm(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample);
};

// "RIFF", "WAVE", a PCM "fmt " chunk and the header of a "data" chunk of `data_size` bytes, in
// front of the data itself.
struct PlainWaveHeader {
  static constexpr size_t kSize = 44;
  static constexpr uint64_t kDataOffset = kSize;

  static std::array<uint8_t, kSize> Write(const WaveFormat& format, uint32_t data_size);
};

}  // namespace vorx::riff
