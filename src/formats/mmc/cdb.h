// Command descriptor blocks, and the blocks of the commands that ask.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "formats/mmc/codes.h"
#include "foundation/bytes/endian.h"

namespace vorx::mmc {

// A command descriptor block, of the size that its operation code implies. Fields are big-endian.
class Cdb {
 public:
  explicit Cdb(Opcode opcode);

  Cdb& U8(size_t at, uint8_t value) { return Put<1>(at, value); }
  Cdb& U16(size_t at, uint16_t value) { return Put<2>(at, value); }
  Cdb& U24(size_t at, uint32_t value) { return Put<3>(at, value); }
  Cdb& U32(size_t at, uint32_t value) { return Put<4>(at, value); }

  std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }

 private:
  template <size_t kWidth>
  Cdb& Put(size_t at, uint32_t value) {
    WriteBigEndian<kWidth>(&bytes_[at], value);
    return *this;
  }

  std::array<uint8_t, 12> bytes_{};
  size_t size_;
};

// READ TRACK INFORMATION addresses a track by these.
enum class TrackAddress : uint8_t { Block = 0, Number = 1, Session = 2, FirstOpenFrom = 5 };

// GET CONFIGURATION's selections.
enum class FeatureSelection : uint8_t { All = 0, Current = 1, One = 2 };

// Each `size` is the allocation length: the most that the drive may answer.
Cdb MakeInquiry(uint8_t size);
Cdb MakeGetConfiguration(FeatureSelection selection, uint16_t feature, uint16_t size);
Cdb MakeModeSense(ModePage page, uint16_t size);
Cdb MakeReadDiscInformation(uint16_t size);
Cdb MakeReadTrackInformation(TrackAddress addressing, uint32_t number, uint16_t size);
Cdb MakeReadToc(TocFormat format, uint8_t track_or_session, bool msf, uint16_t size);
Cdb MakeReadDiscStructure(DiscStructure format, uint8_t layer, uint32_t address, bool blu_ray,
                          uint16_t size);
Cdb MakeReadCapacity();
Cdb MakeReadFormatCapacities(uint16_t size);
Cdb MakeRequestSense(uint8_t size);
// Descriptors of the write speeds for the medium in the drive.
Cdb MakeGetWriteSpeeds(uint16_t descriptors);

}  // namespace vorx::mmc
