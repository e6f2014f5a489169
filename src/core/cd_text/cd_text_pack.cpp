/*
 * Converts one CD-TEXT pack between its raw bytes and its fields. Parse() checks the CRC before it
 * looks at any field, so a short or damaged pack gives nothing. Write() fills the same offsets and
 * closes with the CRC.
 */
#include "core/cd_text/cd_text_pack.h"

#include <algorithm>

#include "formats/cd/sub_channel.h"

namespace vorx {
namespace {

constexpr size_t kTypeOffset = 0;
constexpr size_t kTrackOffset = 1;
constexpr size_t kSequenceOffset = 2;
constexpr size_t kFlagsOffset = 3;
constexpr size_t kTextOffset = 4;

constexpr uint8_t kDoubleByteBit = 0x80;
constexpr int kBlockShift = 4;
constexpr uint8_t kBlockMask = 0x07;
constexpr uint8_t kPositionMask = 0x0F;

}  // namespace

std::optional<CdTextPack> CdTextPack::Parse(ByteView bytes) {
  if (!bytes.Contains(0, kSize)) return std::nullopt;
  std::array<uint8_t, kSize> raw;
  std::copy_n(bytes.data(), kSize, raw.begin());
  if (!cd::CheckSubQCRC(raw)) return std::nullopt;

  // One byte holds three fields: 0x95 is double-byte, block 1, position 5.
  const uint8_t flags = raw[kFlagsOffset];
  CdTextPack pack{.type = raw[kTypeOffset],
                  .track = raw[kTrackOffset],
                  .sequence = raw[kSequenceOffset],
                  .double_byte = (flags & kDoubleByteBit) != 0,
                  .block = static_cast<uint8_t>((flags >> kBlockShift) & kBlockMask),
                  .position = static_cast<uint8_t>(flags & kPositionMask)};
  std::copy_n(raw.begin() + kTextOffset, kTextSize, pack.text.begin());
  return pack;
}

std::array<uint8_t, CdTextPack::kSize> CdTextPack::Write() const {
  std::array<uint8_t, kSize> raw{};
  raw[kTypeOffset] = type;
  raw[kTrackOffset] = track;
  raw[kSequenceOffset] = sequence;
  // A position past the largest is cut to it; the mask alone would wrap it round to a small one.
  raw[kFlagsOffset] = static_cast<uint8_t>((double_byte ? kDoubleByteBit : 0) |
                                           (block & kBlockMask) << kBlockShift |
                                           (std::min(position, kMaxPosition) & kPositionMask));
  std::ranges::copy(text, raw.begin() + kTextOffset);
  // Comes last, since the CRC covers the header and the text written above.
  cd::SetSubQCRC(raw);
  return raw;
}

}  // namespace vorx
