/*
 * Holds texts as Shift-JIS bytes, one byte in each char16_t, which is the form the pack builder
 * expects for a double-byte block. FillFrom() converts the texts of another object, while
 * AddTrack() and InsertTrack() store theirs unconverted. GetPackBuffer() builds the packs anew
 * from whatever is held.
 */
#include "core/cd_text/multibyte_cd_text_info.h"

#include "core/cd_text/cd_text_packs.h"
#include "core/cd_text/full_width.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

constexpr size_t kMaxCharacters = 2047;
constexpr size_t kMaxCodePageBytes = 255;

// The bytes from 0xA0 to 0xDF between the two ranges are half-width katakana, one byte each.
bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

// Whole characters only, so that no lead byte is left without its second byte.
std::string_view CutBetweenCharacters(std::string_view shift_jis, size_t limit) {
  size_t end = 0;
  while (end < shift_jis.size()) {
    const size_t width = IsLeadByte(static_cast<uint8_t>(shift_jis[end])) ? 2 : 1;
    // With a limit of 255, 127 pairs take 254 bytes and a further pair stays out, as it would end
    // at 256.
    if (end + width > limit || end + width > shift_jis.size()) break;
    end += width;
  }
  return shift_jis.substr(0, end);
}

std::u16string_view At(const std::vector<std::u16string>& texts, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) return {};
  return texts[index];
}

}  // namespace

std::u16string MakeDoubleByteText(std::u16string_view text) {
  const std::optional<std::string> shift_jis = platform::EncodeText(text, CodePage::ShiftJis);
  if (!shift_jis) return std::u16string(text);
  // Tested after the conversion, so without the code page even a long text comes back whole.
  if (text.size() > kMaxCharacters) return {};

  const std::string full_width =
      ConvertToFullWidth(CutBetweenCharacters(*shift_jis, kMaxCodePageBytes));
  std::u16string bytes;
  bytes.reserve(full_width.size());
  // Goes through uint8_t because char may be signed: 0x82 would otherwise become 0xFF82, which the
  // pack builder replaces by a question mark.
  for (const char byte : full_width) bytes += static_cast<char16_t>(static_cast<uint8_t>(byte));
  return bytes;
}

std::u16string_view CMultibyteCDTextInfo::GetTrackTitle(int32_t index) const {
  return At(titles_, index);
}

std::u16string_view CMultibyteCDTextInfo::GetTrackArtist(int32_t index) const {
  return At(performers_, index);
}

bool CMultibyteCDTextInfo::AddTrack(std::u16string_view title, std::u16string_view performer,
                                    std::u16string_view, int32_t) {
  return InsertTrack(GetTrackCount(), title, performer);
}

bool CMultibyteCDTextInfo::InsertTrack(int32_t index, std::u16string_view title,
                                       std::u16string_view performer, std::u16string_view,
                                       int32_t) {
  // An index equal to the track count appends.
  if (index < 0 || index > GetTrackCount()) return false;
  titles_.emplace(titles_.begin() + index, title);
  performers_.emplace(performers_.begin() + index, performer);
  return true;
}

std::span<const uint8_t> CMultibyteCDTextInfo::GetPackBuffer() {
  // Reusing would make the builder call this method again, without end.
  const auto packs = BuildCDTextPacks(*this, /*reuse=*/false);
  packs_ = packs ? WriteCdTextPacks(*packs) : std::vector<uint8_t>();
  // The span points into packs_ and holds only until the next call.
  return packs_;
}

void CMultibyteCDTextInfo::FillFrom(const CAbstractCDTextInfo* source) {
  if (!source) return;
  // `source` must be another object, since the tracks are cleared before any are read.
  titles_.clear();
  performers_.clear();
  album_title_ = MakeDoubleByteText(source->GetAlbumTitle());
  album_artist_ = MakeDoubleByteText(source->GetAlbumArtist());
  for (int32_t track = 0; track < source->GetTrackCount(); ++track) {
    titles_.push_back(MakeDoubleByteText(source->GetTrackTitle(track)));
    performers_.push_back(MakeDoubleByteText(source->GetTrackArtist(track)));
  }
}

}  // namespace vorx
