// READ CAPACITY, READ FORMAT CAPACITIES (MMC-6 6.25, 6.24.3) and GET PERFORMANCE's write speeds.
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct Capacity {
  uint32_t last_block = 0;
  uint32_t block_size = 0;

  static std::optional<Capacity> Parse(ByteView answer);
  Bytes Write() const;
};

struct FormatDescriptor {
  uint32_t blocks = 0;
  uint8_t type = 0;
  uint8_t sub_type = 0;    // in FORMAT UNIT's descriptor only
  uint32_t parameter = 0;  // 24 bits
};

struct FormatCapacities {
  enum class Kind : uint8_t { Unformatted = 1, Formatted = 2, NoMedium = 3 };

  FormatDescriptor current;  // its type is the kind of the medium
  Kind kind = Kind::Unformatted;
  std::vector<FormatDescriptor> offers;

  // Nothing without the current capacity's descriptor.
  static std::optional<FormatCapacities> Parse(ByteView answer);
  Bytes Write() const;
};

// READ BUFFER CAPACITY's answer, in bytes.
struct BufferCapacity {
  uint32_t size = 0;
  uint32_t free = 0;

  // Nothing for an answer shorter than its fields.
  static std::optional<BufferCapacity> Parse(ByteView answer);
  Bytes Write() const;
};

// FORMAT UNIT's parameter list, with one descriptor.
Bytes WriteFormatList(const FormatDescriptor& descriptor, bool immediate);
std::optional<FormatDescriptor> ParseFormatList(ByteView list, bool* immediate = nullptr);
// The bit of a DVD+RW's format parameter that resumes a format that was stopped.
inline constexpr uint32_t kRestartFormat = 0x01;

// GET PERFORMANCE's write speed descriptors. Speeds in kB/s of 1000 bytes.
struct WriteSpeedDescriptor {
  uint32_t end_block = 0;  // the last block that the speeds hold for
  uint32_t read_speed = 0;
  uint32_t write_speed = 0;
};
// Of each descriptor, its write speed.
std::vector<uint32_t> ParseWriteSpeeds(ByteView answer);
Bytes WriteWriteSpeeds(const std::vector<WriteSpeedDescriptor>& descriptors);
inline constexpr size_t kPerformanceHeaderSize = 8;
inline constexpr size_t kWriteSpeedDescriptorSize = 16;

}  // namespace vorx::mmc
