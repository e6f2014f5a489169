/*
 * Converts between the raw slots of a FAT directory and entry structures. Parsing walks the slots
 * in order: pieces of a long name collect in a LongNameReader until the next short slot takes
 * them, if its checksum proves that they belong together. Writing makes the same layout, with the
 * long pieces from last to first and then the short slot. Both directions share the offsets below,
 * so a changed offset moves a field for reader and writer alike. Times go through Pack() and
 * Unpack(), which agree that a zero date means no time.
 */
#include "formats/fat/directory.h"

#include <algorithm>
#include <array>

#include "platform/code_page.h"
#include "platform/text_case.h"

namespace vorx::fat {
namespace {

constexpr size_t kName = 0;
constexpr size_t kAttributes = 11;
constexpr size_t kCaseFlags = 12;
constexpr size_t kCreationTime = 14;
constexpr size_t kCreationDate = 16;
constexpr size_t kAccessDate = 18;
constexpr size_t kClusterHigh = 20;
constexpr size_t kModificationTime = 22;
constexpr size_t kModificationDate = 24;
constexpr size_t kClusterLow = 26;
constexpr size_t kSize = 28;

// Bits of the byte at kCaseFlags, one for each part of the name: "README  TXT" with both set
// (0x18) is shown as "readme.txt" and needs no long name for that.
constexpr uint8_t kLowerCaseStem = 0x08;
constexpr uint8_t kLowerCaseExtension = 0x10;
constexpr char kEscapedFirstByte = 0x05;  // stands for kDeletedSlot as a name's first character

namespace long_slot {
constexpr size_t kOrder = 0;
constexpr size_t kChecksum = 13;
// Thirteen UTF-16 units in runs of 5, 6 and 2. The gaps keep clear of the attributes at 11, the
// case flags at 12, the checksum at 13 and the low cluster half at 26.
constexpr size_t kCharacters[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr size_t kLength = std::size(kCharacters);
// Set in the order byte of the piece that holds the name's end, which comes first in the
// directory.
constexpr uint8_t kLast = 0x40;
// The whole masked value must match: a volume label has only one of these four low bits and stays
// an ordinary entry.
constexpr uint8_t kAttributeMask = 0x3F;
constexpr uint8_t kAttributeValue = 0x0F;
constexpr char16_t kFiller = 0xFFFF;
}  // namespace long_slot

struct DateAndTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

// The year has 7 bits, so the last one is 1980 + 127.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// Example: 2024-03-05 13:45:31 gives the date 44 << 9 | 3 << 5 | 5 = 0x5865 and the time 13 << 11
// | 45 << 5 | 15 = 0x6DAF. Seconds are stored halved, so this reads back as 13:45:30. The year
// must lie within kFirstYear and kLastYear, or it spills out of its bits.
constexpr DateAndTime Pack(int year, int month, int day, int hour, int minute, int second) {
  return {static_cast<uint16_t>((year - kFirstYear) << 9 | month << 5 | day),
          static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2)};
}

DateAndTime Pack(std::optional<CPortableTime> time) {
  // Both fields become 0, and Unpack() turns month 0 back into no time.
  if (!time) return {};
  // When the conversion to local time fails, the empty tm means the year 1900, which the next test
  // turns into the first day of 1980.
  const std::tm t = time->GetLocalTm().value_or(std::tm{});
  const int year = t.tm_year + 1900;
  if (year < kFirstYear) return Pack(kFirstYear, 1, 1, 0, 0, 0);
  if (year > kLastYear) return Pack(kLastYear, 12, 31, 23, 59, 59);
  return Pack(year, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::optional<CPortableTime> Unpack(uint16_t date, uint16_t time) {
  const int month = date >> 5 & 0x0F;
  const int day = date & 0x1F;
  // Four bits can hold the months 0 and 13 to 15, and five bits the day 0. None of them is a date.
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const CPortableTime result(kFirstYear + (date >> 9), month, day, time >> 11, time >> 5 & 0x3F,
                             (time & 0x1F) * 2);
  // A result that counts as the time value -1 is also reported as no time.
  return result.IsTime64(-1) ? std::nullopt : std::optional(result);
}

uint8_t Checksum(std::string_view short_name) {
  uint8_t sum = 0;
  // Rotates the 8-bit sum right by one, then adds the character: after 'A' (0x41) the rotation
  // gives 0xA0, and adding 'B' (0x42) gives 0xE2. The cast drops the bits above the eighth, which
  // the shift and the sum leave in the int.
  for (char c : short_name) sum = static_cast<uint8_t>((sum << 7 | sum >> 1) + c);
  return sum;
}

// Adds a slot of zeros, so fields that the caller leaves out are 0. The pointer holds only until
// the directory grows again.
uint8_t* AppendSlot(std::vector<uint8_t>& directory) {
  directory.resize(directory.size() + kSlotSize);
  return &directory[directory.size() - kSlotSize];
}

// Writes piece `order`, counted from 1, of a name that must reach into that piece. A name of 20
// characters has 13 in piece 1; piece 2 holds the other 7, a null and 5 fillers, and its order
// byte is 0x42.
void WriteLongSlot(uint8_t* slot, std::u16string_view name, uint32_t order, uint8_t checksum) {
  name.remove_prefix((order - 1) * long_slot::kLength);
  const bool is_last = name.size() <= long_slot::kLength;
  slot[long_slot::kOrder] = static_cast<uint8_t>(order | (is_last ? long_slot::kLast : 0));
  slot[kAttributes] = long_slot::kAttributeValue;
  slot[long_slot::kChecksum] = checksum;
  for (size_t i = 0; i < long_slot::kLength; ++i) {
    // The null goes right after the name, and fillers after the null. A name that fills its last
    // piece exactly, such as one of 26 characters, has neither.
    const char16_t c = i < name.size() ? name[i] : i == name.size() ? u'\0' : long_slot::kFiller;
    WriteLittleEndian16(slot + long_slot::kCharacters[i], c);
  }
}

// Gathers a long name from its slots, which hold it from the end to the start.
class LongNameReader {
 public:
  // Takes the pieces in directory order, from the highest number down to 1. `missing_` is the
  // number expected next; a gap, a repeat or another checksum drops all that was gathered.
  void Add(ByteView slot, uint32_t index) {
    const uint8_t order = slot.U8(long_slot::kOrder) & ~long_slot::kLast;
    // The piece with the name's end starts afresh, whatever was left from before, and its number
    // gives the size of the whole name.
    if (slot.U8(long_slot::kOrder) & long_slot::kLast) {
      name_.assign(order * long_slot::kLength, u'\0');
      checksum_ = slot.U8(long_slot::kChecksum);
      first_slot_ = index;
      missing_ = order;
    }
    // Without the test for 0, a piece numbered 0 would match a finished or empty name, and the
    // decrement below would wrap around.
    if (order == 0 || order != missing_ || slot.U8(long_slot::kChecksum) != checksum_) {
      return Reset();
    }
    --missing_;
    for (size_t i = 0; i < long_slot::kLength; ++i) {
      // `missing_` is already one less than the piece's number, which makes it the index from 0:
      // piece 2 fills the characters from 13 on.
      name_[missing_ * long_slot::kLength + i] = slot.Le16(long_slot::kCharacters[i]);
    }
  }

  // Called for every short slot, with the entry parsed from it. The name is used only if all its
  // pieces came and the checksum fits this short name. It is dropped in any case, so it cannot
  // pass to a later entry.
  void GiveTo(ListedEntry& entry) {
    if (!name_.empty() && missing_ == 0 && checksum_ == Checksum(entry.short_name)) {
      // Ends at the first null, or at the length limit if that comes sooner. With no null, find()
      // returns npos and the limit decides.
      entry.long_name = name_.substr(0, std::min(name_.find(u'\0'), kLongestName));
      // The entry now spans its long pieces too, from the first of them to its short slot.
      entry.first_slot = first_slot_;
    }
    Reset();
  }

  // The checksum and the first slot can stay: with `missing_` at 0 no piece is accepted until one
  // with kLast sets them again.
  void Reset() {
    name_.clear();
    missing_ = 0;
  }

 private:
  std::u16string name_;
  uint32_t first_slot_ = 0;
  uint32_t missing_ = 0;
  uint8_t checksum_ = 0;
};

// The times of a directory's entries, which are mostly the same few: the last one is kept, as
// turning local fields into a time takes a while. Dates alone have a reader of their own.
class TimeReader {
 public:
  std::optional<CPortableTime> Read(uint16_t date, uint16_t time) {
    const uint32_t key = uint32_t{date} << 16 | time;
    if (!last_ || key != last_->first) last_.emplace(key, Unpack(date, time));
    return last_->second;
  }

 private:
  // The outer optional is empty before the first read. The inner one is empty for fields that hold
  // no date, a result that is kept like any other.
  std::optional<std::pair<uint32_t, std::optional<CPortableTime>>> last_;
};

// Access dates are read with the time 0. In a shared reader they would push out the creation and
// modification time at each entry.
struct TimeReaders {
  TimeReader times;
  TimeReader dates;
};

ListedEntry ParseShortSlot(ByteView slot, uint32_t index, bool is_fat32, TimeReaders& readers) {
  ListedEntry entry;
  // LongNameReader::GiveTo() moves the first slot back when a long name belongs to the entry.
  entry.first_slot = entry.last_slot = index;
  entry.short_name = slot.Text(kName, kShortNameSize);
  entry.case_flags = slot.U8(kCaseFlags);
  entry.attributes = slot.U8(kAttributes);
  entry.first_cluster = slot.Le16(kClusterLow);
  // Without FAT32 these two bytes are ignored, whatever they hold.
  if (is_fat32) entry.first_cluster |= uint32_t{slot.Le16(kClusterHigh)} << 16;
  entry.size = slot.Le32(kSize);
  entry.created = readers.times.Read(slot.Le16(kCreationDate), slot.Le16(kCreationTime));
  entry.modified = readers.times.Read(slot.Le16(kModificationDate), slot.Le16(kModificationTime));
  entry.accessed = readers.dates.Read(slot.Le16(kAccessDate), 0);
  return entry;
}

// The entries that a listing of the directory can find: its slots up to the end mark that are
// neither deleted nor pieces of a long name.
size_t CountShortSlots(ByteView directory) {
  // Serves only to reserve space in ParseDirectory(), so its tests for the end, deleted slots and
  // long pieces should stay the same as there. Bytes after the last whole slot are not counted.
  size_t count = 0;
  for (uint32_t index = 0; index < directory.size() / kSlotSize; ++index) {
    const ByteView slot = directory.Sub(index * kSlotSize, kSlotSize);
    if (slot.U8(kName) == kEndOfDirectory) break;
    const bool long_piece =
        (slot.U8(kAttributes) & long_slot::kAttributeMask) == long_slot::kAttributeValue;
    if (slot.U8(kName) != kDeletedSlot && !long_piece) ++count;
  }
  return count;
}

// Printable ASCII is the same in every OEM code page, and nearly every short name is made of it:
// only other bytes need the code page's table.
bool IsPrintableAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~'; });
}

// A part of a short name as it is shown: without its filling spaces, read in the OEM code page,
// and in lower case when its flag says so.
void AppendShownPart(std::u16string& text, std::string_view part, bool lower_case) {
  // For a part of only spaces find_last_not_of() returns npos, and npos + 1 is 0, which leaves an
  // empty part.
  const std::string_view trimmed = part.substr(0, part.find_last_not_of(' ') + 1);
  // Only what is added from here on may change case; the text before it has a flag of its own.
  const size_t start = text.size();
  if (IsPrintableAscii(trimmed)) {
    text.append(trimmed.begin(), trimmed.end());
  } else {
    text += ConvertToWide(trimmed, CodePage::Oem);
  }
  if (lower_case)
    std::for_each(text.begin() + start, text.end(), [](char16_t& c) { c = ToLower(c); });
}

}  // namespace

std::u16string DirectoryEntry::ShortNameText() const {
  const std::string_view name = short_name;
  std::array<char, kShortStemSize> stem{};
  const size_t stem_size = name.copy(stem.data(), kShortStemSize);
  // A real first character 0xE5 would mark the slot as deleted, so the directory holds 0x05 in its
  // place. The change is made in a copy of the stem.
  if (stem_size > 0 && stem[0] == kEscapedFirstByte) stem[0] = static_cast<char>(kDeletedSlot);
  std::u16string text;
  text.reserve(kShortNameSize + 1);
  AppendShownPart(text, std::string_view(stem.data(), stem_size), case_flags & kLowerCaseStem);
  const size_t stem_end = text.size();
  text += u'.';
  // The limit keeps substr() from throwing for a name shorter than a stem, such as an empty one.
  AppendShownPart(text, name.substr(std::min(name.size(), kShortStemSize)),
                  case_flags & kLowerCaseExtension);
  // The dot went in before it was known whether an extension follows: "MAKEFILE   " would
  // otherwise be shown as "MAKEFILE."
  if (text.size() == stem_end + 1) text.pop_back();  // no extension
  return text;
}

uint32_t DirectoryEntry::SlotCount() const {
  // One short slot, and the long name's pieces rounded up: 1 for no long name, 2 for 13
  // characters, 3 for 14.
  return static_cast<uint32_t>(1 +
                               (long_name.size() + long_slot::kLength - 1) / long_slot::kLength);
}

void DirectoryEntry::AppendTo(std::vector<uint8_t>& directory) const {
  // Counts down, as LongNameReader expects the end of the name first and piece 1 right before the
  // short slot.
  for (uint32_t order = SlotCount() - 1; order > 0; --order) {
    WriteLongSlot(AppendSlot(directory), long_name, order, Checksum(short_name));
  }
  uint8_t* slot = AppendSlot(directory);
  // Reads the full 11 characters whatever the string's size, so short_name must already be filled
  // with spaces.
  std::copy_n(short_name.begin(), kShortNameSize, slot + kName);
  slot[kAttributes] = attributes;
  slot[kCaseFlags] = case_flags;
  const DateAndTime creation = Pack(created);
  const DateAndTime modification = Pack(modified);
  WriteLittleEndian16(slot + kCreationTime, creation.time);
  WriteLittleEndian16(slot + kCreationDate, creation.date);
  WriteLittleEndian16(slot + kAccessDate, Pack(accessed).date);
  WriteLittleEndian16(slot + kModificationTime, modification.time);
  WriteLittleEndian16(slot + kModificationDate, modification.date);
  WriteLittleEndian16(slot + kClusterHigh, static_cast<uint16_t>(first_cluster >> 16));
  WriteLittleEndian16(slot + kClusterLow, static_cast<uint16_t>(first_cluster));
  WriteLittleEndian32(slot + kSize, size);
}

// `folder` is a copy that is changed for each of the two. "." keeps the folder's own first
// cluster, and both keep its times.
std::vector<uint8_t> MakeDotEntries(DirectoryEntry folder, uint32_t parent_cluster) {
  std::vector<uint8_t> bytes;
  // A long name would put more slots in front; without one the result is exactly two slots.
  folder.long_name.clear();
  folder.attributes = DirectoryEntry::kDirectory;
  folder.short_name = kSelfName;
  folder.AppendTo(bytes);
  folder.short_name = kParentName;
  folder.first_cluster = parent_cluster;
  folder.AppendTo(bytes);
  return bytes;
}

std::vector<ListedEntry> ParseDirectory(ByteView directory, bool is_fat32) {
  std::vector<ListedEntry> entries;
  entries.reserve(CountShortSlots(directory));
  LongNameReader long_name;
  TimeReaders times;
  for (uint32_t index = 0; index < directory.size() / kSlotSize; ++index) {
    const ByteView slot = directory.Sub(index * kSlotSize, kSlotSize);
    // Slots after the end mark are not looked at, even if they hold old data.
    if (slot.U8(kName) == kEndOfDirectory) break;
    // Tested before the attributes, since a deleted piece of a long name still has those of a
    // piece. The reset keeps pieces on both sides of a deleted slot from joining.
    if (slot.U8(kName) == kDeletedSlot) {
      long_name.Reset();
    } else if ((slot.U8(kAttributes) & long_slot::kAttributeMask) == long_slot::kAttributeValue) {
      long_name.Add(slot, index);
    } else {
      // The entry is stored first and then completed in place with the long name gathered so far.
      long_name.GiveTo(entries.emplace_back(ParseShortSlot(slot, index, is_fat32, times)));
    }
  }
  return entries;
}

std::string TrimSpaces(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

}  // namespace vorx::fat
