// The packs that carry a CD-TEXT object's texts in the lead-in, and the texts that packs carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/compilation/cd_text_info.h"
#include "core/cd_text/cd_text_pack.h"

namespace vorx {

// Titles and then performers, album first, in one block of packs closed by its size information.
// A source with double-byte texts gets a second block in English that says so. With `reuse`, the
// packs that the source already holds are taken as they are. Nothing when a block would need more
// packs than its sequence numbers can count.
std::optional<std::vector<CdTextPack>> BuildCDTextPacks(CAbstractCDTextInfo& source, bool reuse);

// The packs one after another, as the lead-in and a drive's cue sheet take them.
std::vector<uint8_t> WriteCdTextPacks(const std::vector<CdTextPack>& packs);

// The texts of one block of packs. The first of each list is the album's.
struct CdTextBlockTexts {
  std::vector<std::u16string> titles;
  std::vector<std::u16string> performers;
};

// Reads `block` from packs sorted by block and sequence. Nothing when the block is missing, its
// sequence has gaps, its size information names no sound track range or it has fewer texts than
// that range.
std::optional<CdTextBlockTexts> ReadCdTextBlock(const std::vector<CdTextPack>& packs,
                                                uint8_t block);

// The languages of the blocks, as the size information names them, up to the first unused one.
std::vector<uint8_t> FindCdTextLanguages(const std::vector<CdTextPack>& packs);

namespace cd_text_language {
inline constexpr uint8_t kEnglish = 0x09;
inline constexpr uint8_t kJapanese = 0x69;
}  // namespace cd_text_language

namespace cd_text_code {
inline constexpr uint8_t kSingleByte = 0x00;
inline constexpr uint8_t kDoubleByte = 0x80;
}  // namespace cd_text_code

}  // namespace vorx
