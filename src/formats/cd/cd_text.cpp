/*
 * Converts CD-TEXT between three forms: the fields of a pack, its 18 bytes, and the six-bit
 * symbols of the R to W channels. For writing, size information becomes three packs, each pack its
 * bytes, and the list of those bytes is then cut into groups of four, one group for each lead-in
 * block. Reading goes the other way, from symbols to bytes to checked packs, and from three of
 * these to size information. Nothing is kept between calls.
 */
#include "formats/cd/cd_text.h"

#include <algorithm>

#include "formats/cd/sub_channel.h"

namespace vorx::cd {
namespace {

constexpr size_t kType = 0, kTrack = 1, kSequence = 2, kFlags = 3, kText = 4, kCrc = 16;
constexpr uint8_t kDoubleByteBit = 0x80;
constexpr int kBlockShift = 4;
constexpr uint8_t kBlockMask = 0x07;
constexpr uint8_t kPositionMask = 0x0F;
constexpr int kSymbolBits = 6;

// The 36 bytes of size information, as the three packs carry them.
namespace size_info {
// Each offset follows from the array before it: 16 counts from 4 end at 20, 8 sequence numbers end
// at 28, and 8 languages end at 36, which is three texts of 12 bytes.
constexpr size_t kCharacterCode = 0, kFirstTrack = 1, kLastTrack = 2, kFlags = 3, kCounts = 4,
                 kLastSequences = 20, kLanguages = 28, kTotal = 36;
}

bool IsType(uint8_t type) {
  return type >= CdTextPack::kFirstType && type < CdTextPack::kFirstType + CdTextPack::kTypeCount;
}

}  // namespace

std::optional<CdTextPack> CdTextPack::Parse(ByteView pack) {
  if (!pack.Contains(0, kSize) || !IsType(pack.U8(kType))) return std::nullopt;
  // The CRC covers the 16 bytes in front of it and is stored with its high byte first.
  const uint16_t crc = CalcSubChannelCRC({pack.data(), kCrc});
  if (pack.Be16(kCrc) != crc) return std::nullopt;
  const uint8_t flags = pack.U8(kFlags);
  CdTextPack parsed{.type = pack.U8(kType),
                    .track = pack.U8(kTrack),
                    .sequence = pack.U8(kSequence),
                    .double_byte = (flags & kDoubleByteBit) != 0,
                    .block = static_cast<uint8_t>(flags >> kBlockShift & kBlockMask),
                    .character_position = static_cast<uint8_t>(flags & kPositionMask)};
  std::ranges::copy(pack.Sub(kText, kTextSize), parsed.text.begin());
  return parsed;
}

std::array<uint8_t, CdTextPack::kSize> CdTextPack::Write() const {
  std::array<uint8_t, kSize> pack{};
  pack[kType] = type;
  pack[kTrack] = track;
  pack[kSequence] = sequence;
  // The block is masked so that it can't spill into the double-byte bit, while the position is
  // capped, since masking would turn 16 into 0. Block 2 at position 20 in single-byte text gives
  // 0x2F.
  pack[kFlags] = static_cast<uint8_t>((double_byte ? kDoubleByteBit : 0) |
                                      (block & kBlockMask) << kBlockShift |
                                      std::min(character_position, kLargestPosition));
  std::ranges::copy(text, &pack[kText]);
  // This has to come last, because the CRC covers every byte set above.
  SetSubQCRC(pack);
  return pack;
}

std::optional<SizeInformation> SizeInformation::Parse(std::span<const CdTextPack> packs) {
  if (packs.size() != kPackCount) return std::nullopt;
  std::array<uint8_t, size_info::kTotal> bytes{};
  for (size_t element = 0; element < kPackCount; ++element) {
    const CdTextPack& pack = packs[element];
    // In these packs the track field holds the element number. Block and sequence numbers are not
    // compared, so the caller must pass three packs that belong together.
    if (pack.type != CdTextPack::kSizeInformation || pack.track != element) return std::nullopt;
    std::ranges::copy(pack.text, &bytes[element * CdTextPack::kTextSize]);
  }
  SizeInformation info{.character_code = bytes[size_info::kCharacterCode],
                       .first_track = bytes[size_info::kFirstTrack],
                       .last_track = bytes[size_info::kLastTrack],
                       .flags = bytes[size_info::kFlags]};
  std::copy_n(&bytes[size_info::kCounts], info.pack_counts.size(), info.pack_counts.begin());
  std::copy_n(&bytes[size_info::kLastSequences], info.last_sequences.size(),
              info.last_sequences.begin());
  std::copy_n(&bytes[size_info::kLanguages], info.languages.size(), info.languages.begin());
  return info;
}

std::array<CdTextPack, SizeInformation::kPackCount> SizeInformation::Write(uint8_t block,
                                                                           uint8_t first_sequence,
                                                                           bool double_byte) const {
  std::array<uint8_t, size_info::kTotal> bytes{};
  bytes[size_info::kCharacterCode] = character_code;
  bytes[size_info::kFirstTrack] = first_track;
  bytes[size_info::kLastTrack] = last_track;
  bytes[size_info::kFlags] = flags;
  std::ranges::copy(pack_counts, &bytes[size_info::kCounts]);
  std::ranges::copy(last_sequences, &bytes[size_info::kLastSequences]);
  std::ranges::copy(languages, &bytes[size_info::kLanguages]);
  std::array<CdTextPack, kPackCount> packs{};
  for (uint8_t element = 0; element < kPackCount; ++element) {
    CdTextPack& pack = packs[element];
    pack = {.type = CdTextPack::kSizeInformation,
            .track = element,
            .sequence = static_cast<uint8_t>(first_sequence + element),
            .double_byte = double_byte,
            .block = block};
    std::copy_n(&bytes[element * CdTextPack::kTextSize], CdTextPack::kTextSize, pack.text.begin());
  }
  return packs;
}

std::vector<CdTextPack> ParsePacks(ByteView packs) {
  std::vector<CdTextPack> parsed;
  // The step is a whole pack even after one that fails, so a damaged pack doesn't shift those
  // behind it. An incomplete pack at the end is ignored.
  for (size_t at = 0; packs.Contains(at, CdTextPack::kSize); at += CdTextPack::kSize) {
    if (auto pack = CdTextPack::Parse(packs.Sub(at, CdTextPack::kSize))) parsed.push_back(*pack);
  }
  return parsed;
}

// Most significant bit first: the first symbol takes the high six bits of the first byte.
RwBlock PacksToRw(std::span<const PackBytes, kPacksPerBlock> packs) {
  // Four packs have 4 * 18 * 8 = 576 bits, exactly 96 symbols of six. The counter runs on across
  // bytes and packs: bit 13 goes to symbol 2, second place, mask 0x10. The two high bits of each
  // byte stay zero, free for P and Q.
  RwBlock rw{};
  size_t bit = 0;
  for (const PackBytes& pack : packs) {
    for (const uint8_t byte : pack) {
      for (int i = 7; i >= 0; --i, ++bit) {
        if (byte >> i & 1) rw[bit / kSymbolBits] |= 0x20 >> bit % kSymbolBits;
      }
    }
  }
  return rw;
}

std::array<PackBytes, kPacksPerBlock> RwToPacks(std::span<const uint8_t, kRwBlockSize> rw) {
  std::array<PackBytes, kPacksPerBlock> packs{};
  for (size_t bit = 0; bit < kRwBlockSize * kSymbolBits; ++bit) {
    // The mask starts at 0x20, so P and Q bits in the input have no effect. Bit 150 is the top bit
    // of symbol 25 and lands in byte 18, the first of pack 1, with mask 0x02.
    if (!(rw[bit / kSymbolBits] & 0x20 >> bit % kSymbolBits)) continue;
    const size_t byte = bit / 8;
    packs[byte / CdTextPack::kSize][byte % CdTextPack::kSize] |= 0x80 >> bit % 8;
  }
  return packs;
}

RwBlock LeadInRw(std::span<const PackBytes> packs, uint32_t lead_in_block) {
  std::array<PackBytes, kPacksPerBlock> four{};
  for (size_t i = 0; i < kPacksPerBlock; ++i) {
    // Each block goes on where the one before stopped, and the list need not be a multiple of
    // four: with 6 packs, block 1 carries packs 4, 5, 0 and 1. The product is taken in 64 bits so
    // that a large block number can't wrap and break the sequence.
    four[i] = packs[(uint64_t{lead_in_block} * kPacksPerBlock + i) % packs.size()];
  }
  return PacksToRw(four);
}

}  // namespace vorx::cd
