/*
 * Holds the CD-Text of one disc, album and tracks, and converts it from and to raw packs.
 * ParseRawCDText() filters and sorts the packs of a drive's answer, picks one language block and
 * fills the texts from it. GetPackBuffer() goes the other way and keeps the packs it built.
 * Reset() empties the object and lets block information be set again, which a parse rules out.
 */
#include "core/cd_text/cd_text_info.h"

#include <algorithm>

#include "core/cd_text/cd_text_packs.h"
#include "core/text/message_file.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSourceName = u"CDTextInfo";
constexpr int32_t kPacksLogLine = 225;
constexpr std::u16string_view kJapaneseMessageFile = u"Vorx_ja-JP.xml";

// A drive's answer begins with its data length, which counts the two bytes after it.
constexpr size_t kAnswerHeaderSize = 4;
constexpr size_t kMinimumData = 5;
constexpr int32_t kLengthFieldCovers = 2;

bool IsReadType(uint8_t type) {
  return type == CdTextPack::kTitle || type == CdTextPack::kPerformer ||
         type == CdTextPack::kSizeInformation;
}

std::span<const uint8_t> PackData(std::span<const uint8_t> data, bool with_header) {
  if (!with_header) return data;
  // A field of 38 means 36 bytes of packs. A field below 2 gives 0, and one that claims more than
  // was received is cut to what is there. Taking off the header needs at least 4 bytes, which
  // ParseRawCDText() has checked.
  const int32_t stated = static_cast<int32_t>(ByteView(data).Be16(0)) - kLengthFieldCovers;
  const size_t length = std::min<size_t>(std::max(stated, 0), data.size() - kAnswerHeaderSize);
  return data.subspan(kAnswerHeaderSize, length);
}

std::vector<CdTextPack> ReadablePacks(std::span<const uint8_t> data) {
  std::vector<CdTextPack> packs;
  for (size_t at = 0; at + CdTextPack::kSize <= data.size(); at += CdTextPack::kSize) {
    auto pack = CdTextPack::Parse(ByteView(data.subspan(at, CdTextPack::kSize)));
    if (pack && IsReadType(pack->type)) packs.push_back(*pack);
  }
  // A text can run on from one pack to the next, so the order within a block matters. Packs with
  // equal numbers keep the order they came in.
  std::ranges::stable_sort(packs, [](const CdTextPack& a, const CdTextPack& b) {
    return std::pair(a.block, a.sequence) < std::pair(b.block, b.sequence);
  });
  return packs;
}

// Answers a block number, which is the position of the chosen language in `languages`. Needs at
// least one pack. With English and Japanese on the disc, in that order, and an interface that is
// not Japanese, `prefer_other` gives block 1; without it the answer is block 0.
std::optional<uint8_t> ChooseBlock(const std::vector<uint8_t>& languages,
                                   const std::vector<CdTextPack>& packs, bool prefer_other) {
  using namespace cd_text_language;
  const bool japanese_interface = GetMsgFileBaseName() == kJapaneseMessageFile;
  if (languages.size() == 1) {
    const uint8_t language = languages.front();
    if (language == kEnglish || (language == kJapanese && japanese_interface)) return 0;
    // For any other sole language the first pack decides: single-byte text is still taken,
    // double-byte text is not.
    if (packs.front().double_byte) return std::nullopt;
    return 0;
  }
  std::vector<uint8_t> wanted;
  if (prefer_other) {
    wanted =
        japanese_interface ? std::vector{kEnglish, kJapanese} : std::vector{kJapanese, kEnglish};
  } else {
    // No second choice here: a disc with several languages but not this one yields nothing.
    wanted = {japanese_interface ? kJapanese : kEnglish};
  }
  for (const uint8_t language : wanted) {
    const auto found = std::ranges::find(languages, language);
    if (found != languages.end()) return static_cast<uint8_t>(found - languages.begin());
  }
  return std::nullopt;
}

}  // namespace

CDTextInfo::CDTextInfo(CdTextBlockInfo block_info) : block_info_(block_info) {}

// The bounds check that the track getters and setters share: getters turn null into an empty text
// or 0, setters into false.
const CDTextInfo::Texts* CDTextInfo::Track(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return nullptr;
  return &tracks_[index];
}

std::u16string_view CDTextInfo::GetTrackTitle(int32_t index) const {
  const Texts* track = Track(index);
  return track ? std::u16string_view(track->title) : std::u16string_view();
}

std::u16string_view CDTextInfo::GetTrackArtist(int32_t index) const {
  const Texts* track = Track(index);
  return track ? std::u16string_view(track->performer) : std::u16string_view();
}

std::u16string_view CDTextInfo::GetTrackText3(int32_t index) const {
  const Texts* track = Track(index);
  return track ? std::u16string_view(track->third_text) : std::u16string_view();
}

int32_t CDTextInfo::GetTrackValue(int32_t index) const {
  const Texts* track = Track(index);
  return track ? track->value : 0;
}

bool CDTextInfo::SetTrackArtist(int32_t index, std::u16string_view text) {
  if (!Track(index)) return false;
  tracks_[index].performer = text;
  return true;
}

bool CDTextInfo::SetTrackTitle(int32_t index, std::u16string_view text) {
  if (!Track(index)) return false;
  tracks_[index].title = text;
  return true;
}

bool CDTextInfo::AddTrack(std::u16string_view title, std::u16string_view performer,
                          std::u16string_view third_text, int32_t value) {
  return InsertTrack(GetTrackCount(), title, performer, third_text, value);
}

bool CDTextInfo::InsertTrack(int32_t index, std::u16string_view title,
                             std::u16string_view performer, std::u16string_view third_text,
                             int32_t value) {
  // An index equal to the count is allowed and appends, which AddTrack() relies on.
  if (index < 0 || index > GetTrackCount()) return false;
  tracks_.insert(tracks_.begin() + index, Texts{std::u16string(title), std::u16string(performer),
                                                std::u16string(third_text), value});
  return true;
}

bool CDTextInfo::GetBlockInfo(CdTextBlockInfo& info) const {
  info = block_info_;
  return block_info_valid_;
}

void CDTextInfo::SetBlockInfo(CdTextBlockInfo info) {
  // Ignored after ParseRawCDText() has reset the object, until Reset() makes the block information
  // valid again.
  if (block_info_valid_) block_info_ = info;
}

void CDTextInfo::Reset() {
  album_ = {};
  tracks_.clear();
  language_count_ = 0;
  packs_.clear();
  block_info_valid_ = true;
}

void CDTextInfo::SetAlbumTexts(std::u16string_view title, std::u16string_view performer,
                               const std::u16string_view* third_text, int32_t value) {
  album_.title = title;
  album_.performer = performer;
  // Null and 0 mean that the earlier value stays, so neither can clear it.
  if (third_text) album_.third_text = *third_text;
  if (value != 0) album_.value = value;
}

std::unique_ptr<CAbstractCDTextInfo> CDTextInfo::Clone() const {
  return std::make_unique<CDTextInfo>(*this);
}

std::span<const uint8_t> CDTextInfo::GetPackBuffer() {
  // Packs once built are answered again until Reset() empties them. The span points into this
  // object.
  if (!packs_.empty()) return packs_;

  std::u16string log = FormatStringW(
      u"CD Text info to be written:\n Album Title  : %s\n Album Artist : %s\n %d Tacks [Title] | "
      u"[Artist] :\n",
      GetAlbumTitle(), GetAlbumArtist(), GetTrackCount());
  for (int32_t track = 0; track < GetTrackCount(); ++track) {
    log +=
        FormatStringW(u"  %2d: %s | %s\n", track + 1, GetTrackTitle(track), GetTrackArtist(track));
  }
  // Logged before building, so the texts are on record even when no packs come out.
  AddTextError(log, kSourceName, kPacksLogLine);

  const auto packs = BuildCDTextPacks(*this, /*reuse=*/false);
  if (!packs) return {};
  packs_ = WriteCdTextPacks(*packs);
  return packs_;
}

bool CDTextInfo::ParseRawCDText(std::span<const uint8_t> data, bool prefer_other,
                                bool with_header) {
  if (data.size() < kMinimumData) return false;
  // The packs are copied out before Reset(), so `data` may be this object's own pack buffer. Data
  // that is too short leaves the old texts in place, while a later failure leaves none.
  const std::vector<CdTextPack> packs = ReadablePacks(PackData(data, with_header));
  Reset();
  block_info_valid_ = false;

  const std::vector<uint8_t> languages = FindCdTextLanguages(packs);
  language_count_ = static_cast<int32_t>(languages.size());
  if (packs.empty()) return false;
  const std::optional<uint8_t> block = ChooseBlock(languages, packs, prefer_other);
  if (!block) return false;
  std::optional<CdTextBlockTexts> texts = ReadCdTextBlock(packs, *block);
  if (!texts) return false;

  album_.title = std::move(texts->titles.front());
  album_.performer = std::move(texts->performers.front());
  // Entry 0 is the album, so 13 titles give 12 tracks and titles[1] becomes track index 0. Each
  // title needs a performer at the same position.
  for (size_t track = 1; track < texts->titles.size(); ++track) {
    tracks_.push_back({std::move(texts->titles[track]), std::move(texts->performers[track])});
  }
  return true;
}

}  // namespace vorx
