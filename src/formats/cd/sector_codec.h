// The sectors of a data CD with their error detection and correction codes (ECMA-130 clause 14 and
// annex A; CD-ROM XA for mode 2). Sectors are not scrambled.
//
// An input may lie at its own place inside the output, which renews a sector's codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/bytes/byte_view.h"

namespace vorx::cd {

constexpr size_t kRawSectorSize = 2352;
constexpr size_t kMode2SectorSize = 2336;       // without sync and header
constexpr size_t kShortMode2SectorSize = 2332;  // also without the last four bytes

using SectorUserData = std::span<const uint8_t, 2048>;
using RawSector = std::span<uint8_t, kRawSectorSize>;

// What begins every raw data sector.
inline constexpr std::array<uint8_t, 12> kSync = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

// The header that follows the sync (ECMA-130 14.2): the block's time and the sector's mode.
struct SectorHeader {
  static constexpr size_t kSize = 4;

  int32_t block = 0;
  uint8_t mode = 0;

  // Nothing unless `header` holds a time in BCD.
  static std::optional<SectorHeader> Parse(ByteView header);
  std::array<uint8_t, kSize> Write() const;
};

// File number, channel number, submode and coding information, twice.
using Subheader = std::span<const uint8_t, 8>;
inline constexpr std::array<uint8_t, 8> kDataSubheader = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
// The sub-header of the last sector of a file or other record of form 1 data: it ends both.
inline constexpr std::array<uint8_t, 8> kLastDataSubheader = {0, 0, 0x89, 0, 0, 0, 0x89, 0};

// The submode byte of a CD-ROM XA sub-header (its third) and the bit that makes a sector form 2.
inline constexpr size_t kSubmodeAt = 2;
inline constexpr uint8_t kForm2Submode = 0x20;
// The sub-header of an empty form 2 sector.
inline constexpr std::array<uint8_t, 8> kEmptyForm2Subheader = {0, 0, kForm2Submode, 0,
                                                                0, 0, kForm2Submode, 0};

// What follows the user data in mode 1 and in mode 2 form 1: the EDC, the zeros of mode 1 and the
// parity.
inline constexpr size_t kMode1TrailerSize = 288;
inline constexpr size_t kForm1TrailerSize = 280;

// The error detection code of ECMA-130 14.3, over any bytes.
uint32_t GenEDC(std::span<const uint8_t> bytes);

// Makes the mode 1 sector that holds `data` at `block`.
void GenECCAndEDC_Mode1(SectorUserData data, int32_t block, RawSector sector);

// These make a mode 2 form 1 sector, in three lengths.
void GenECCAndEDC_Mode2Form1(SectorUserData data, Subheader subheader, int32_t block,
                             RawSector sector);
void Convert2kToMode2Form1With2336(SectorUserData data, Subheader subheader,
                                   std::span<uint8_t, kMode2SectorSize> sector);
void Convert2kToMode2Form1With2332(SectorUserData data, Subheader subheader,
                                   std::span<uint8_t, kShortMode2SectorSize> sector);

// Completes the CD-ROM XA sector whose 2336 bytes from the sub-header on lie in place: the sync
// and the header of `block`, and the codes of the form that the sub-header names, the EDC and the
// parity of form 1 or the EDC of form 2 (ECMA-130 annex A; CD-ROM XA).
void CompleteXaSector(RawSector sector, int32_t block);

}  // namespace vorx::cd
