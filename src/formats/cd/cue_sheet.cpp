/*
 * Converts a cue sheet between its 8-byte entries and a list of structs, and builds and joins the
 * entry pairs that carry a catalogue number or an ISRC. The ADR in the low half of an entry's
 * first byte decides how the other seven bytes are read: as track, index, form and time, or as
 * characters. Parsing checks each position entry and gives up on the first bad one, while writing
 * stores the fields unchecked. Times are binary minutes, seconds and frames here, in contrast to
 * the BCD times of the sub-channel.
 */
#include "formats/cd/cue_sheet.h"

#include <algorithm>

#include "formats/cd/address.h"
#include "formats/cd/sector_codec.h"

namespace vorx::cd {
namespace {

constexpr size_t kControlAndAdr = 0, kTrack = 1, kIndex = 2, kDataForm = 3, kScms = 4, kTime = 5;
constexpr size_t kText = 1;
constexpr int kControlShift = 4;
constexpr uint8_t kNibble = 0x0F;
constexpr uint8_t kLargestNumber = 99;
constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
constexpr int kLargestMinute = 99;
constexpr size_t kIsrcFirstPart = 6;     // characters in the first entry of an ISRC
constexpr size_t kCatalogFirstPart = 7;  // digits in the first entry of a catalogue number

bool IsNumber(uint8_t number) { return number <= kLargestNumber; }

// Block -150 gives 00:00:00 and block 0 gives 00:02:00. The block must lie in the range that
// BlockOf() returns, -150 to 449849, for the minute to stay within 0 to 99.
std::array<uint8_t, 3> TimeOf(int32_t block) {
  const int frames = block + kPauseFrames;
  return {static_cast<uint8_t>(frames / kFramesPerMinute),
          static_cast<uint8_t>(frames / kFramesPerSecond % 60),
          static_cast<uint8_t>(frames % kFramesPerSecond)};
}

std::optional<int32_t> BlockOf(ByteView time) {
  const uint8_t minute = time.U8(0), second = time.U8(1), frame = time.U8(2);
  if (minute > kLargestMinute || second >= 60 || frame >= kFramesPerSecond) return std::nullopt;
  return minute * kFramesPerMinute + second * kFramesPerSecond + frame - kPauseFrames;
}

CueSheetEntry TextEntry(uint8_t control, CueSheetEntry::Adr adr, std::string_view part) {
  CueSheetEntry entry{.control = control, .adr = adr};
  // A part shorter than seven characters leaves zero bytes behind it, and a longer one is cut so
  // that it can't run past the array.
  std::ranges::copy(part.substr(0, CueSheetEntry::kTextSize), entry.text.begin());
  return entry;
}

std::optional<CueSheetEntry> ParseEntry(ByteView bytes) {
  CueSheetEntry entry{.control = static_cast<uint8_t>(bytes.U8(kControlAndAdr) >> kControlShift),
                      .adr = static_cast<uint8_t>(bytes.U8(kControlAndAdr) & kNibble)};
  // Text entries have to leave here: their bytes are characters, which the checks of track, form
  // and time below would misread.
  if (entry.adr == CueSheetEntry::kCatalogNumber || entry.adr == CueSheetEntry::kIsrc) {
    std::ranges::copy(bytes.Sub(kText, CueSheetEntry::kTextSize), entry.text.begin());
    return entry;
  }
  const std::optional<int32_t> block = BlockOf(bytes.Sub(kTime));
  entry.track = bytes.U8(kTrack);
  entry.index = bytes.U8(kIndex);
  entry.data_form = bytes.U8(kDataForm);
  entry.scms = bytes.U8(kScms);
  // The form is judged by whether a size exists, not by the size itself: generated audio has size
  // 0 and still passes. The lead-out's 0xAA is above 99 and so needs its own test.
  if (entry.adr != CueSheetEntry::kPosition || !block || !HostBlockSize(entry.data_form) ||
      (!IsNumber(entry.track) && entry.track != CueSheetEntry::kLeadOut) ||
      !IsNumber(entry.index)) {
    return std::nullopt;
  }
  entry.block = *block;
  return entry;
}

}  // namespace

std::optional<uint32_t> HostBlockSize(uint8_t data_form) {
  uint32_t main = 0;
  switch (data_form & kMainDataMask) {
    case kAudio:
    case kRawMode1:
    case kRawMode2: main = kRawSectorSize; break;
    case kGeneratedAudio: main = 0; break;
    case kMode1: main = 2048; break;
    case kXa:
    case kMode2: main = kMode2SectorSize; break;
    default: return std::nullopt;
  }
  const uint8_t sub_channel = data_form & kSubChannelMask;
  // The main data and the sub-channel add up: generated audio with R to W (0x41) gives 0 + 96
  // bytes, audio with it 2352 + 96 = 2448. The two other sub-channel values give nothing.
  if (sub_channel == 0) return main;
  constexpr uint32_t kRwSize = 96;
  return sub_channel == kWithRw ? std::optional(main + kRwSize) : std::nullopt;
}

std::array<CueSheetEntry, 2> CatalogNumberEntries(std::string_view number) {
  return {TextEntry(0, CueSheetEntry::kCatalogNumber, number.substr(0, kCatalogFirstPart)),
          TextEntry(0, CueSheetEntry::kCatalogNumber,
                    number.substr(std::min(number.size(), kCatalogFirstPart)))};
}

std::array<CueSheetEntry, 2> IsrcEntries(uint8_t control, uint8_t track, std::string_view isrc) {
  std::array<CueSheetEntry, 2> entries = {TextEntry(control, CueSheetEntry::kIsrc, {}),
                                          TextEntry(control, CueSheetEntry::kIsrc, {})};
  // Both entries repeat the track in binary in their first byte, which leaves six places in each
  // for the 12 characters.
  for (CueSheetEntry& entry : entries) entry.text[0] = track;
  std::ranges::copy(isrc.substr(0, kIsrcFirstPart), entries[0].text.begin() + 1);
  std::ranges::copy(isrc.substr(std::min(isrc.size(), kIsrcFirstPart), kIsrcFirstPart),
                    entries[1].text.begin() + 1);
  return entries;
}

std::optional<std::string> TextOfEntries(const CueSheetEntry& first, const CueSheetEntry& second) {
  if (first.adr != second.adr || first.is_position()) return std::nullopt;
  // Takes a fixed number of bytes, so the zero bytes of a text that was too short come back as
  // part of the string.
  const auto text = [](const CueSheetEntry& entry, size_t from, size_t length) {
    return std::string(entry.text.begin() + from, entry.text.begin() + from + length);
  };
  if (first.adr == CueSheetEntry::kCatalogNumber) {
    return text(first, 0, kCatalogFirstPart) + text(second, 0, 13 - kCatalogFirstPart);
  }
  // Halves that name different tracks belong to different ISRCs and must not be joined.
  if (first.text[0] != second.text[0]) return std::nullopt;
  return text(first, 1, kIsrcFirstPart) + text(second, 1, kIsrcFirstPart);
}

std::optional<CueSheet> CueSheet::Parse(ByteView bytes) {
  // An empty buffer is refused here, although Write() gives one for a sheet without entries.
  if (bytes.empty() || bytes.size() % CueSheetEntry::kSize != 0) return std::nullopt;
  CueSheet sheet;
  for (size_t at = 0; at < bytes.size(); at += CueSheetEntry::kSize) {
    const std::optional<CueSheetEntry> entry = ParseEntry(bytes.Sub(at, CueSheetEntry::kSize));
    if (!entry) return std::nullopt;
    sheet.entries.push_back(*entry);
  }
  return sheet;
}

std::vector<uint8_t> CueSheet::Write() const {
  std::vector<uint8_t> bytes(entries.size() * CueSheetEntry::kSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CueSheetEntry& entry = entries[i];
    uint8_t* out = &bytes[i * CueSheetEntry::kSize];
    out[kControlAndAdr] =
        static_cast<uint8_t>(entry.control << kControlShift | (entry.adr & kNibble));
    if (!entry.is_position()) {
      // All seven bytes are copied, with the track of an ISRC already at their front.
      std::ranges::copy(entry.text, out + kText);
      continue;
    }
    out[kTrack] = entry.track;
    out[kIndex] = entry.index;
    out[kDataForm] = entry.data_form;
    out[kScms] = entry.scms;
    std::ranges::copy(TimeOf(entry.block), out + kTime);
  }
  return bytes;
}

}  // namespace vorx::cd
