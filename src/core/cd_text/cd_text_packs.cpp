/*
 * Turns album and track texts into CD-TEXT packs and packs back into texts. For writing, one
 * BlockWriter per block appends to a shared vector: titles, performers, then the size information,
 * which counts the packs before it. With two blocks, both size informations are filled in again at
 * the end, when the last sequences of both are known. For reading, a StringReader per pack type
 * joins the text across packs, and the track range in the size information decides how many
 * strings count.
 */
#include "core/cd_text/cd_text_packs.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/code_page.h"
#include "platform/format.h"

namespace vorx {
namespace {

constexpr int32_t kMaxSequence = 255;
constexpr char16_t kLargestSingleByte = 0xFF;
constexpr uint8_t kUnwritable = '?';
constexpr uint8_t kFirstTrack = 1;
constexpr uint8_t kNoFlags = 0;
constexpr size_t kMaxDecodedCharacters = 255;

// The size information of a block: three packs of 12 bytes each.
constexpr size_t kSizeInfoPacks = 3;
constexpr size_t kCharacterCodeAt = 0;
constexpr size_t kFirstTrackAt = 1;
constexpr size_t kLastTrackAt = 2;
constexpr size_t kFlagsAt = 3;
constexpr size_t kPackCountsAt = 4;  // one for each type from 0x80
// One byte for each block: block 1 has its last sequence at 21 and its language at 29. The
// languages end at 35, the last of the 36 bytes.
constexpr size_t kLastSequencesAt = 20;
constexpr size_t kLanguagesAt = 28;
constexpr size_t kBlocks = CdTextPack::kBlockCount;
using SizeInfo = std::array<uint8_t, kSizeInfoPacks * CdTextPack::kTextSize>;

constexpr uint8_t kTrackRangeElement = 0;
constexpr uint8_t kLanguageElement = 2;

// The second block of a Japanese disc, for players that read English only.
constexpr std::u16string_view kJapaneseOnlyTitle = u"Title CD Text in Japanese only";
constexpr std::u16string_view kJapaneseOnlyArtist = u"Artist CD Text in Japanese only";
constexpr std::u16string_view kJapaneseOnlyTrack = u"Track %d (CD Text in Japanese only)";

// Each character gives one byte: the source of a double-byte block holds one byte of its code in
// each, and a single-byte block is Latin-1. Anything wider would end the string early.
std::vector<uint8_t> EncodeString(std::u16string_view text, bool double_byte) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() + 2);
  for (const char16_t c : text) {
    bytes.push_back(c > kLargestSingleByte ? kUnwritable : static_cast<uint8_t>(c));
  }
  // The terminator is as wide as a character. An empty string still gives its terminator, so the
  // strings after it keep their track numbers.
  bytes.insert(bytes.end(), double_byte ? 2 : 1, 0);
  return bytes;
}

// Writes one block: WriteType() for each type, then WriteSizeInfo(), then RewriteSizeInfo() if
// need be. The sequence runs on through all types of the block. Create it only when the packs of
// the block before are in the vector, because the constructor takes the vector's size as the start
// of its own packs.
class BlockWriter {
 public:
  BlockWriter(std::vector<CdTextPack>& packs, uint8_t block, bool double_byte)
      : packs_(packs), block_(block), double_byte_(double_byte), first_(packs.size()) {}

  // Album first. The track byte of a pack names the string whose character opens it.
  bool WriteType(uint8_t type, const std::vector<std::u16string>& strings) {
    for (size_t string = 0; string < strings.size(); ++string) {
      const std::vector<uint8_t> bytes = EncodeString(strings[string], double_byte_);
      for (size_t written = 0; written < bytes.size(); ++written) {
        // Strings follow one another without a break, so a pack may open in the middle of one.
        // "Hello" and "World wide" give 6 and 11 bytes: the first pack takes "Hello", its zero and
        // "World ", with track 0 and position 0; the second opens at byte 6 of string 1, so it has
        // track 1 and position 6.
        if (fill_ == 0) Start(type, static_cast<uint8_t>(string), CharactersOf(written));
        current_.text[fill_++] = bytes[written];
        if (fill_ == CdTextPack::kTextSize && !Complete()) return false;
      }
    }
    // Closes a part-filled pack so that the next type starts in a pack of its own. Text that fits
    // exactly leaves nothing open and adds no pack.
    return fill_ == 0 || Complete();
  }

  // Appends the three packs of size information; `info` has the counts of this block's packs.
  bool WriteSizeInfo(SizeInfo& info, uint8_t track_count, uint8_t language) {
    std::array<uint8_t, CdTextPack::kTypeCount> counts{};
    for (size_t i = first_; i < packs_.size(); ++i) ++counts[packs_[i].type - CdTextPack::kFirstType];
    // The size information counts its own packs too, which are not in the vector yet; its type is
    // the last one.
    counts.back() += kSizeInfoPacks;

    info[kCharacterCodeAt] = double_byte_ ? cd_text_code::kDoubleByte : cd_text_code::kSingleByte;
    info[kFirstTrackAt] = kFirstTrack;
    info[kLastTrackAt] = track_count;
    info[kFlagsAt] = kNoFlags;
    std::ranges::copy(counts, info.begin() + kPackCountsAt);
    // sequence_ is the number of the next pack. After 5 text packs, numbered 0 to 4, the size
    // information takes 5, 6 and 7, so the last is 5 + 3 - 1 = 7.
    const int32_t last = sequence_ + static_cast<int32_t>(kSizeInfoPacks) - 1;
    if (last > kMaxSequence) return false;
    info[kLastSequencesAt + block_] = static_cast<uint8_t>(last);
    info[kLanguagesAt + block_] = language;

    // An index rather than a pointer, as the packs of a later block can make the vector
    // reallocate.
    size_info_at_ = packs_.size();
    for (uint8_t element = 0; element < kSizeInfoPacks; ++element) {
      Start(CdTextPack::kSizeInformation, element, 0);
      std::copy_n(info.begin() + element * CdTextPack::kTextSize, CdTextPack::kTextSize,
                  current_.text.begin());
      if (!Complete()) return false;
    }
    return true;
  }

  // Once every block's last sequence and language are known.
  void RewriteSizeInfo(const SizeInfo& info) {
    // Needs a WriteSizeInfo() that succeeded. Only the text changes; sequence and track bytes
    // stay, and the CRC is not made until the pack is written out.
    for (size_t element = 0; element < kSizeInfoPacks; ++element) {
      std::copy_n(info.begin() + element * CdTextPack::kTextSize, CdTextPack::kTextSize,
                  packs_[size_info_at_ + element].text.begin());
    }
  }

 private:
  uint8_t CharactersOf(size_t bytes) const {
    // Positions count characters, not bytes: 12 bytes into a double-byte string is position 6.
    const size_t characters = double_byte_ ? bytes / 2 : bytes;
    return static_cast<uint8_t>(std::min<size_t>(characters, CdTextPack::kLargestPosition));
  }

  void Start(uint8_t type, uint8_t track, uint8_t position) {
    current_ = {.type = type,
                .track = track,
                .double_byte = double_byte_,
                .block = block_,
                .character_position = position};
    fill_ = 0;
  }

  // A block counts its packs in one byte; past it the next block's number would be taken.
  bool Complete() {
    // The counter is wider than the byte it fills, so pack 255 still goes in and the next one is
    // refused instead of starting again at 0.
    if (sequence_ > kMaxSequence) return false;
    current_.sequence = static_cast<uint8_t>(sequence_++);
    packs_.push_back(current_);
    fill_ = 0;
    return true;
  }

  std::vector<CdTextPack>& packs_;
  const uint8_t block_;
  const bool double_byte_;
  const size_t first_;
  int32_t sequence_ = 0;
  CdTextPack current_;
  size_t fill_ = 0;
  size_t size_info_at_ = 0;
};

// Entry 0 is the album and entry n is track n; WriteType() uses this index as the track byte.
struct BlockTexts {
  std::vector<std::u16string> titles;
  std::vector<std::u16string> performers;
};

BlockTexts TextsOf(const CAbstractCDTextInfo& source) {
  BlockTexts texts{{std::u16string(source.GetAlbumTitle())},
                   {std::u16string(source.GetAlbumArtist())}};
  // The source counts tracks from 0, so its track 0 becomes entry 1.
  for (int32_t track = 0; track < source.GetTrackCount(); ++track) {
    texts.titles.emplace_back(source.GetTrackTitle(track));
    texts.performers.emplace_back(source.GetTrackArtist(track));
  }
  return texts;
}

// Has as many entries as the first block, so both blocks cover the same track range.
BlockTexts JapaneseOnlyTexts(int32_t track_count) {
  BlockTexts texts{{std::u16string(kJapaneseOnlyTitle)}, {std::u16string(kJapaneseOnlyArtist)}};
  for (int32_t track = 1; track <= track_count; ++track) {
    texts.titles.push_back(FormatStringW(kJapaneseOnlyTrack, track));
    texts.performers.emplace_back(kJapaneseOnlyArtist);
  }
  return texts;
}

bool WriteBlock(BlockWriter& writer, const BlockTexts& texts, SizeInfo& info, uint8_t track_count,
                uint8_t language) {
  return writer.WriteType(CdTextPack::kTitle, texts.titles) &&
         writer.WriteType(CdTextPack::kPerformer, texts.performers) &&
         writer.WriteSizeInfo(info, track_count, language);
}

// Packs that fail their CRC are left out, and so are bytes at the end that make no whole pack.
std::vector<CdTextPack> SplitPacks(std::span<const uint8_t> buffer) {
  std::vector<CdTextPack> packs;
  for (size_t at = 0; at + CdTextPack::kSize <= buffer.size(); at += CdTextPack::kSize) {
    if (auto pack = CdTextPack::Parse(ByteView(buffer.subspan(at, CdTextPack::kSize)))) {
      packs.push_back(*pack);
    }
  }
  return packs;
}

// Collects the strings of one pack type, whose text runs on from pack to pack.
class StringReader {
 public:
  StringReader(bool double_byte, std::vector<std::u16string>& strings)
      : double_byte_(double_byte), strings_(strings) {}

  void Read(const std::array<uint8_t, CdTextPack::kTextSize>& text) {
    for (const uint8_t byte : text) {
      pending_.push_back(byte);
      // An odd count means half a character. Zeros are therefore tested by pairs: in 41 00 00 42
      // the two zeros belong to different characters and end nothing. What is pending stays for
      // the next pack's text.
      if (double_byte_ && pending_.size() % 2 != 0) continue;
      const bool ends = double_byte_ ? pending_[pending_.size() - 2] == 0 && byte == 0 : byte == 0;
      if (!ends) continue;
      pending_.resize(pending_.size() - (double_byte_ ? 2 : 1));
      // The zeros that fill up a type's last pack arrive here as empty strings; ReadCdTextBlock()
      // cuts off those past the last track.
      strings_.push_back(Decode());
      pending_.clear();
    }
  }

 private:
  std::u16string Decode() const {
    const std::string_view bytes(reinterpret_cast<const char*>(pending_.data()), pending_.size());
    if (!double_byte_) return ConvertToWide(bytes, CodePage::Latin1);
    std::u16string text = ConvertToWide(bytes, CodePage::ShiftJis);
    if (text.size() > kMaxDecodedCharacters) text.resize(kMaxDecodedCharacters);
    return text;
  }

  const bool double_byte_;
  std::vector<std::u16string>& strings_;
  std::vector<uint8_t> pending_;
};

}  // namespace

std::optional<std::vector<CdTextPack>> BuildCDTextPacks(CAbstractCDTextInfo& source, bool reuse) {
  if (reuse) {
    if (const std::span<const uint8_t> held = source.GetPackBuffer(); !held.empty()) {
      return SplitPacks(held);
    }
  }
  CdTextBlockInfo block_info;
  // A source without block information is written with the defaults.
  if (!source.GetBlockInfo(block_info)) block_info = {};
  const int32_t track_count = source.GetTrackCount();
  const auto last_track = static_cast<uint8_t>(std::clamp(track_count, 0, 0xFF));

  std::vector<CdTextPack> packs;
  SizeInfo info{};
  BlockWriter first(packs, 0, block_info.double_byte);
  if (!block_info.double_byte) {
    if (!WriteBlock(first, TextsOf(source), info, last_track, block_info.language)) {
      return std::nullopt;
    }
    return packs;
  }

  // Block 0 in Japanese, block 1 in English; each block's size information names both.
  if (!WriteBlock(first, TextsOf(source), info, last_track, cd_text_language::kJapanese)) {
    return std::nullopt;
  }
  // Kept apart from the first, because the pack counts and the character code differ between the
  // blocks.
  SizeInfo second_info{};
  BlockWriter second(packs, 1, false);
  if (!WriteBlock(second, JapaneseOnlyTexts(track_count), second_info, last_track,
                  cd_text_language::kEnglish)) {
    return std::nullopt;
  }
  for (SizeInfo* each : {&info, &second_info}) {
    (*each)[kLastSequencesAt] = info[kLastSequencesAt];
    (*each)[kLastSequencesAt + 1] = second_info[kLastSequencesAt + 1];
    (*each)[kLanguagesAt] = cd_text_language::kJapanese;
    (*each)[kLanguagesAt + 1] = cd_text_language::kEnglish;
  }
  // When the first block was written, the last sequence of the second was still unknown, so its
  // packs hold a zero there until now.
  first.RewriteSizeInfo(info);
  second.RewriteSizeInfo(second_info);
  return packs;
}

std::vector<uint8_t> WriteCdTextPacks(const std::vector<CdTextPack>& packs) {
  std::vector<uint8_t> bytes;
  bytes.reserve(packs.size() * CdTextPack::kSize);
  for (const CdTextPack& pack : packs) {
    const auto raw = pack.Write();
    bytes.insert(bytes.end(), raw.begin(), raw.end());
  }
  return bytes;
}

std::vector<uint8_t> FindCdTextLanguages(const std::vector<CdTextPack>& packs) {
  const auto found = std::ranges::find_if(packs, [](const CdTextPack& pack) {
    return pack.type == CdTextPack::kSizeInformation && pack.track == kLanguageElement;
  });
  std::vector<uint8_t> languages;
  if (found != packs.end()) {
    // Those of blocks 0 to 6.
    const size_t from = kLanguagesAt - kLanguageElement * CdTextPack::kTextSize;
    // The languages start at byte 28 of the whole, which is 28 - 24 = 4 in this pack. A zero ends
    // the list: 0x69, 0x09, 0 gives two languages.
    for (size_t at = from; at < from + kBlocks - 1 && found->text[at] != 0; ++at) {
      languages.push_back(found->text[at]);
    }
  }
  // Packs that name no language count as one English block; no packs at all give an empty list.
  if (languages.empty() && !packs.empty()) languages.push_back(cd_text_language::kEnglish);
  return languages;
}

std::optional<CdTextBlockTexts> ReadCdTextBlock(const std::vector<CdTextPack>& packs,
                                                uint8_t block) {
  if (block >= CdTextPack::kBlockCount) return std::nullopt;
  const auto begin =
      std::ranges::find_if(packs, [&](const CdTextPack& pack) { return pack.block == block; });
  if (begin == packs.end()) return std::nullopt;
  // The first pack decides the character width for the whole block.
  const bool double_byte = begin->double_byte;

  CdTextBlockTexts texts;
  StringReader titles(double_byte, texts.titles);
  StringReader performers(double_byte, texts.performers);
  int32_t first_track = 0;
  int32_t last_track = 0;
  int32_t text_packs = 0;
  for (auto pack = begin; pack != packs.end() && pack->block == block; ++pack) {
    if (pack->type == CdTextPack::kSizeInformation && pack->track == kTrackRangeElement) {
      first_track = pack->text[kFirstTrackAt];
      last_track = pack->text[kLastTrackAt];
      if (first_track == 0 || first_track > last_track) return std::nullopt;
      continue;
    }
    if (pack->type != CdTextPack::kTitle && pack->type != CdTextPack::kPerformer) continue;
    // Only title and performer packs are counted, so they must carry 0, 1, 2 and so on, with no
    // pack of another type numbered among them.
    if (pack->sequence != text_packs) return std::nullopt;
    ++text_packs;
    (pack->type == CdTextPack::kTitle ? titles : performers).Read(pack->text);
  }

  const size_t track_count = static_cast<size_t>(last_track - first_track + 1);
  // Without size information first_track is still 0, which is refused here. Tracks 1 to 10 need 11
  // strings of each type, the album's included.
  if (first_track == 0 || texts.titles.size() < track_count + 1 ||
      texts.performers.size() < track_count + 1) {
    return std::nullopt;
  }
  texts.titles.resize(track_count + 1);
  texts.performers.resize(track_count + 1);
  return texts;
}

}  // namespace vorx
