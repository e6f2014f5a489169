#include "formats/udf/fields.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "formats/udf/descriptor_tag.h"
#include "platform/flags.h"

namespace vorx::udf {
namespace {

constexpr uint8_t kOneByteText = 8;
constexpr uint8_t kTwoByteText = 16;

namespace timestamp {
constexpr size_t kTypeAndZone = 0, kYear = 2, kMonth = 4, kDay = 5, kHour = 6, kMinute = 7,
                 kSecond = 8, kCentiseconds = 9, kHundredsOfMicroseconds = 10, kMicroseconds = 11;
// Each of the three parts of a second counts to 99 (ECMA-167 1/7.3.10 to 1/7.3.12).
constexpr uint32_t kPartBase = 100;
constexpr uint32_t kNanosecondsPerMicrosecond = 1000;
constexpr int kTypeShift = 12;
constexpr int kUtcType = 0, kZonedType = 1;
constexpr int kZoneMask = 0x0FFF, kZoneSign = 0x0800, kMaxZoneMinutes = 1440;
constexpr int64_t kFirst = -62135596800;  // the start of the year 1
constexpr int64_t kLast = 253402300799;   // the end of the year 9999
}  // namespace timestamp

// A part out of its range makes the whole part of a second unknown, and so 0.
uint32_t ReadNanoseconds(ByteView field) {
  using namespace timestamp;
  uint32_t microseconds = 0;
  for (const size_t part : {kCentiseconds, kHundredsOfMicroseconds, kMicroseconds}) {
    if (field.U8(part) >= kPartBase) return 0;
    microseconds = microseconds * kPartBase + field.U8(part);
  }
  return microseconds * kNanosecondsPerMicrosecond;
}

namespace allocation {
constexpr int kTypeShift = 30;
constexpr size_t kBlock = 4, kPartition = 8, kExtendedBlock = 12, kExtendedPartition = 16;
constexpr size_t kShortSize = 8, kLongSize = 16, kExtendedSize = 20;
}  // namespace allocation

bool NeedsTwoBytes(char16_t unit) { return unit > 0xFF; }

// Names are read for every file each time a disc is written, so they are taken four units a step.
constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(char16_t);
constexpr uint64_t kUnitsOneAndThree = 0x0000FFFF0000FFFF;

uint64_t LoadWord(const char16_t* units) {
  uint64_t word;
  std::memcpy(&word, units, sizeof(word));
  return word;
}

// The bits that are set in any unit.
char16_t CombineUnits(std::u16string_view text) {
  uint64_t word_bits = 0;
  size_t at = 0;
  for (; at + kUnitsPerWord <= text.size(); at += kUnitsPerWord) word_bits |= LoadWord(&text[at]);
  char16_t bits = 0;
  for (; word_bits != 0; word_bits >>= 16) bits |= static_cast<char16_t>(word_bits);
  for (; at < text.size(); ++at) bits |= text[at];
  return bits;
}

// The units' low bytes, where their high ones are 0.
void NarrowUnits(std::u16string_view text, char* out) {
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + kUnitsPerWord <= text.size(); at += kUnitsPerWord) {
      uint64_t word = LoadWord(&text[at]);
      word = (word | word >> 8) & kUnitsOneAndThree;  // bytes 0 and 1 from units 0 and 1, ...
      const auto bytes = static_cast<uint32_t>(word | word >> 16);
      std::memcpy(out + at, &bytes, sizeof(bytes));
    }
  }
  for (; at < text.size(); ++at) out[at] = static_cast<char>(text[at]);
}
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// The longest start of `text` whose encoding takes at most `room` bytes.
std::u16string_view CutText(std::u16string_view text, size_t room) {
  text = text.substr(0, room - 1);
  const size_t narrow = std::ranges::find_if(text, NeedsTwoBytes) - text.begin();
  const size_t wide = (room - 1) / 2;
  if (narrow >= wide) return text.substr(0, narrow);
  return text.size() <= wide ? text : text.substr(0, wide - IsHighSurrogate(text[wide - 1]));
}

}  // namespace

bool IsDescriptor(ByteView descriptor, TagId id, uint32_t location) {
  const UdfTagFields tag = ReadUdfTag(descriptor);
  return tag.identifier == ToNumber(id) && tag.location == location &&
         IsIntactUdfDescriptor(descriptor);
}

std::string EncodeText(std::u16string_view text) {
  std::string bytes;
  AppendText(&bytes, text);
  return bytes;
}

size_t EncodedSize(std::u16string_view text) {
  return 1 + text.size() * (NeedsTwoBytes(CombineUnits(text)) ? 2 : 1);
}

void AppendText(std::string* out, std::u16string_view text) {
  const bool wide = NeedsTwoBytes(CombineUnits(text));
  const size_t start = out->size();
  out->resize(start + 1 + text.size() * (wide ? 2 : 1));
  char* at = out->data() + start;
  *at++ = static_cast<char>(wide ? kTwoByteText : kOneByteText);
  if (!wide) return NarrowUnits(text, at);
  for (const char16_t unit : text) {
    *at++ = static_cast<char>(unit >> 8);
    *at++ = static_cast<char>(unit);
  }
}

void AppendBigEndianText(std::string* out, ByteView bytes) {
  const uint8_t* const units = bytes.data();
  const size_t count = bytes.size() / 2;
  bool wide = false;
  for (size_t i = 0; i < count; ++i) wide |= units[2 * i] != 0;
  const size_t start = out->size();
  out->resize(start + 1 + count * (wide ? 2 : 1));
  char* at = out->data() + start;
  *at++ = static_cast<char>(wide ? kTwoByteText : kOneByteText);
  if (wide) {
    std::copy_n(units, 2 * count, at);
    return;
  }
  for (size_t i = 0; i < count; ++i) at[i] = static_cast<char>(units[2 * i + 1]);
}

std::optional<std::u16string> DecodeText(ByteView bytes) {
  if (bytes.U8(0) == kOneByteText) return std::u16string(bytes.begin() + 1, bytes.end());
  if (bytes.U8(0) == kTwoByteText) return DecodeBigEndianText(bytes.Sub(1));
  return std::nullopt;
}

std::u16string DecodeBigEndianText(ByteView bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t at = 0; bytes.Contains(at, 2); at += 2) text += bytes.Be16(at);
  return text;
}

void WriteFixedText(uint8_t* field, size_t size, std::u16string_view text) {
  if (text.empty()) return;
  const std::string bytes = EncodeText(CutText(text, size - 1));
  std::ranges::copy(bytes, field);
  field[size - 1] = static_cast<uint8_t>(bytes.size());
}

std::u16string ReadFixedText(ByteView field) {
  const size_t last = field.size() - 1;
  const auto text = DecodeText(field.Sub(0, std::min<size_t>(field.U8(last), last)));
  return text ? text->substr(0, text->find(u'\0')) : u"";
}

void WriteCharacterSet(uint8_t* field) {
  std::ranges::copy(std::string_view("OSTA Compressed Unicode"), field + 1);
}

void WriteEntity(uint8_t* field, std::string_view identifier, Revision revision) {
  std::ranges::copy(identifier, field + entity::kIdentifier);
  WriteLittleEndian16(field + entity::kSuffix, ToNumber(revision));
}

bool IsEntity(ByteView field, std::string_view identifier) {
  return ReadEntity(field).starts_with(identifier);
}

std::string_view ReadEntity(ByteView field) {
  const std::string_view text = field.Text(entity::kIdentifier, entity::kIdentifierSize);
  return text.substr(0, text.find('\0'));
}

void WriteTimestamp(uint8_t* field, CPortableTime time) {
  using namespace std::chrono;
  using namespace timestamp;
  const int64_t whole = std::clamp(time.GetTime64(), kFirst, kLast);
  const sys_seconds moment{seconds{whole}};
  const sys_days midnight = floor<days>(moment);
  const year_month_day date{midnight};
  const hh_mm_ss clock{moment - midnight};
  WriteLittleEndian16(field + kTypeAndZone, kZonedType << kTypeShift);
  WriteLittleEndian16(field + kYear, static_cast<uint16_t>(int{date.year()}));
  field[kMonth] = static_cast<uint8_t>(unsigned{date.month()});
  field[kDay] = static_cast<uint8_t>(unsigned{date.day()});
  field[kHour] = static_cast<uint8_t>(clock.hours().count());
  field[kMinute] = static_cast<uint8_t>(clock.minutes().count());
  field[kSecond] = static_cast<uint8_t>(clock.seconds().count());
  // A time moved to the first or last second that the field holds keeps no part of a second.
  uint32_t microseconds =
      whole == time.GetTime64() ? time.GetNanoseconds() / kNanosecondsPerMicrosecond : 0;
  for (const size_t part : {kMicroseconds, kHundredsOfMicroseconds, kCentiseconds}) {
    field[part] = static_cast<uint8_t>(microseconds % kPartBase);
    microseconds /= kPartBase;
  }
}

std::optional<CPortableTime> ReadTimestamp(ByteView field) {
  using namespace timestamp;
  const int year = field.Le16(kYear), month = field.U8(kMonth), day = field.U8(kDay);
  const int hour = field.U8(kHour), minute = field.U8(kMinute), second = field.U8(kSecond);
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 60) {
    return std::nullopt;
  }
  const int type_and_zone = field.Le16(kTypeAndZone);
  const int zone = type_and_zone >> kTypeShift == kUtcType
                       ? 0
                       : ((type_and_zone & kZoneMask) ^ kZoneSign) - kZoneSign;
  const uint32_t nanoseconds = ReadNanoseconds(field);
  if (std::abs(zone) <= kMaxZoneMinutes) {
    const CPortableTime utc = CPortableTime::FromUtc(year, month, day, hour, minute, second) -
                              CPortableTimeSpan(0, 0, zone, 0);
    return CPortableTime(utc.GetTime64(), nanoseconds);
  }
  const CPortableTime local(year, month, day, hour, minute, second);
  if (local.IsTime64(-1)) return std::nullopt;
  return CPortableTime(local.GetTime64(), nanoseconds);
}

void WriteSectorRun(uint8_t* field, SectorRun run) {
  WriteLittleEndian32(field, run.bytes);
  WriteLittleEndian32(field + sizeof(run.bytes), run.sector);
}

SectorRun ReadSectorRun(ByteView field) {
  return {.sector = field.Le32(sizeof(SectorRun::bytes)), .bytes = field.Le32(0)};
}

size_t AllocationSize(AllocationForm form) {
  switch (form) {
    case AllocationForm::Short: return allocation::kShortSize;
    case AllocationForm::Long: return allocation::kLongSize;
    default: return allocation::kExtendedSize;
  }
}

void WriteAllocation(uint8_t* field, AllocationForm form, const Allocation& value) {
  WriteLittleEndian32(field, ToNumber(value.type) << allocation::kTypeShift | value.bytes);
  WriteLittleEndian32(field + allocation::kBlock, value.start.block);
  if (form == AllocationForm::Long) {
    WriteLittleEndian16(field + allocation::kPartition, value.start.partition);
  }
}

Allocation ReadAllocation(ByteView field, AllocationForm form, uint16_t own_partition) {
  using namespace allocation;
  Allocation value{.start = {own_partition, field.Le32(kBlock)},
                   .bytes = field.Le32(0) & Allocation::kMaxBytes,
                   .type = ExtentType(field.Le32(0) >> kTypeShift)};
  if (form == AllocationForm::Long) value.start.partition = field.Le16(kPartition);
  if (form == AllocationForm::Extended) {
    value.start = {field.Le16(kExtendedPartition), field.Le32(kExtendedBlock)};
  }
  return value;
}

}  // namespace vorx::udf
