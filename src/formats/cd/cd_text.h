// CD-TEXT: the 18-byte packs that hold a disc's texts in its lead-in, the size information that
// ends each block of packs, and the way packs travel in the R to W sub-channels (MMC-6).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::cd {

struct CdTextPack {
  static constexpr size_t kSize = 18;
  static constexpr size_t kTextSize = 12;
  static constexpr uint8_t kLargestPosition = 15;  // of the character position
  static constexpr uint8_t kBlockCount = 8;
  enum Type : uint8_t {
    kTitle = 0x80,
    kPerformer = 0x81,
    kSongwriter = 0x82,
    kComposer = 0x83,
    kArranger = 0x84,
    kMessage = 0x85,
    kDiscId = 0x86,
    kGenre = 0x87,
    kTocInformation = 0x88,
    kSecondTocInformation = 0x89,
    kUpcIsrc = 0x8E,
    kSizeInformation = 0x8F,
  };
  static constexpr uint8_t kFirstType = kTitle;
  static constexpr uint8_t kTypeCount = 16;

  uint8_t type = kTitle;
  uint8_t track = 0;  // of the first character; 0 for the album; the element of size information
  uint8_t sequence = 0;
  bool double_byte = false;
  uint8_t block = 0;               // three bits: the language's block
  uint8_t character_position = 0;  // characters of the string in earlier packs, up to 15
  std::array<uint8_t, kTextSize> text{};

  // Nothing unless the type is one of CD-TEXT's and the CRC checks.
  static std::optional<CdTextPack> Parse(ByteView pack);
  // With its CRC.
  std::array<uint8_t, kSize> Write() const;
};

// Each block ends in three packs of this: what the block holds.
struct SizeInformation {
  static constexpr uint8_t kSingleByteCode = 0x00;  // ISO 8859-1
  static constexpr uint8_t kDoubleByteCode = 0x80;  // MS-JIS
  static constexpr size_t kPackCount = 3;

  uint8_t character_code = kSingleByteCode;
  uint8_t first_track = 1;
  uint8_t last_track = 1;
  uint8_t flags = 0;
  std::array<uint8_t, CdTextPack::kTypeCount> pack_counts{};  // of the types from kFirstType
  std::array<uint8_t, CdTextPack::kBlockCount> last_sequences{};
  std::array<uint8_t, CdTextPack::kBlockCount> languages{};

  // From the three packs of a block, in their order; nothing unless they are elements 0, 1, 2.
  static std::optional<SizeInformation> Parse(std::span<const CdTextPack> packs);
  // The three packs of `block`, from sequence number `first_sequence` on.
  std::array<CdTextPack, kPackCount> Write(uint8_t block, uint8_t first_sequence,
                                           bool double_byte) const;
};

// The packs of a buffer of them, 18 bytes each, that parse; the others are left out.
std::vector<CdTextPack> ParsePacks(ByteView packs);

// In the lead-in the R to W channels carry 96 symbols of six bits a block, which hold four packs.
// In these 96 bytes each byte holds a symbol in its low six bits, as in the raw P to W form of
// READ CD and of raw writing, where P and Q take the two high bits.
inline constexpr size_t kPacksPerBlock = 4;
inline constexpr size_t kRwBlockSize = 96;
inline constexpr uint8_t kRwMask = 0x3F;
using RwBlock = std::array<uint8_t, kRwBlockSize>;
using PackBytes = std::array<uint8_t, CdTextPack::kSize>;

RwBlock PacksToRw(std::span<const PackBytes, kPacksPerBlock> packs);
std::array<PackBytes, kPacksPerBlock> RwToPacks(std::span<const uint8_t, kRwBlockSize> rw);

// The lead-in repeats the packs for its whole length: the R to W channels of its block
// `lead_in_block` (0 for the first), for a list of at least one pack.
RwBlock LeadInRw(std::span<const PackBytes> packs, uint32_t lead_in_block);

}  // namespace vorx::cd
