/*
 * Turns times, paired integers and texts into the bytes of record fields and back. For writing a
 * time, Split finds its local fields and zone, and Clamped fits the year before bytes or digits
 * are stored. For reading, both functions collect six numbers and a zone and leave the range
 * checks to Join. ShortTimeWriter puts a memory of two times in front of WriteShortTime, so its
 * calls share state, while the free functions keep none.
 */
#include "formats/iso9660/fields.h"

#include <algorithm>
#include <array>

#include "platform/unicode.h"

namespace vorx::iso9660 {
namespace {

constexpr int kSecondsPerZoneStep = 15 * 60;
constexpr int kWestmostZone = -48;
constexpr int kEastmostZone = 56;
constexpr int kShortTimeEpoch = 1900;
constexpr int kLastShortTimeYear = kShortTimeEpoch + UINT8_MAX;
constexpr int kFirstLongTimeYear = 1;
constexpr int kLastLongTimeYear = 9999;

// Year, month, day, hour, minute, second.
using Fields = std::array<int, 6>;
constexpr Fields kLongTimeDigits = {4, 2, 2, 2, 2, 2};

struct ZonedTime {
  Fields fields{};
  int zone = 0;  // quarter hours east of UTC
};

Fields FieldsOf(const std::tm& t) {
  return {t.tm_year + kShortTimeEpoch, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// A year outside the field's turns the whole time into the nearest one that it can hold.
Fields Clamped(const Fields& fields, int first_year, int last_year) {
  if (fields[0] < first_year) return {first_year, 1, 1, 0, 0, 0};
  if (fields[0] > last_year) return {last_year, 12, 31, 23, 59, 59};
  return fields;
}

CPortableTime AsUtc(const Fields& f) {
  return CPortableTime::FromUtc(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// The local fields, taken as if they were UTC, are ahead of the true time by the zone's offset:
// 14:00 local at 12:00 UTC gives 7200 seconds, so zone 8. An offset that is no whole number of
// quarter hours, such as 20 minutes, falls through to UTC with zone 0.
ZonedTime Split(CPortableTime time) {
  if (const auto local = time.GetLocalTm()) {
    const Fields fields = FieldsOf(*local);
    const int64_t offset = (AsUtc(fields) - time).GetSeconds();
    if (offset % kSecondsPerZoneStep == 0) {
      return {fields, static_cast<int>(offset / kSecondsPerZoneStep)};
    }
  }
  // Those that have no local fields are written in UTC.
  return {FieldsOf(ToUtcFields(time))};
}

std::optional<CPortableTime> Join(const Fields& fields, int8_t zone) {
  const auto [year, month, day, hour, minute, second] = fields;
  // Zeroed fields end here, since their month is 0. Hour, minute and second need no lower bound,
  // as the readers build them from unsigned bytes or digits. Second 60 admits a leap second.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  // A zone beyond 12 hours west or 14 hours east counts as UTC and does not cost the whole time.
  if (zone < kWestmostZone || zone > kEastmostZone) zone = 0;
  return AsUtc(fields) - CPortableTimeSpan(zone * kSecondsPerZoneStep);
}

}  // namespace

void WriteBothEndian16(uint8_t* field, uint16_t value) {
  WriteLittleEndian16(field, value);
  WriteBigEndian16(field + sizeof value, value);
}

void WriteBothEndian32(uint8_t* field, uint32_t value) {
  WriteLittleEndian32(field, value);
  WriteBigEndian32(field + sizeof value, value);
}

void WriteShortTime(uint8_t* field, CPortableTime time) {
  auto [fields, zone] = Split(time);
  fields = Clamped(fields, kShortTimeEpoch, kLastShortTimeYear);
  fields[0] -= kShortTimeEpoch;
  for (int value : fields) *field++ = static_cast<uint8_t>(value);
  *field = static_cast<uint8_t>(zone);
}

void ShortTimeWriter::Write(uint8_t* field, CPortableTime time) {
  if (blank_) return;
  // An unused place holds an empty optional and matches no time. After A, B, A the second A is
  // found in place 0, which makes place 1 the older, so a new time C replaces B.
  Known* known = std::ranges::find(known_, std::optional(time.GetTime64()), &Known::second);
  if (known == std::end(known_)) {
    known = &known_[older_];
    older_ = 1 - older_;
    known->second = time.GetTime64();
    WriteShortTime(known->field, time);
  } else {
    older_ = known == &known_[0] ? 1 : 0;
  }
  std::copy_n(known->field, kShortTimeSize, field);
}

void WriteLongTime(uint8_t* field, std::optional<CPortableTime> time) {
  auto [fields, zone] = time ? Split(*time) : ZonedTime{};
  if (time) fields = Clamped(fields, kFirstLongTimeYear, kLastLongTimeYear);
  std::fill_n(field, kLongTimeSize - 1, '0');
  // Has to come before the loop, which moves `field` on. The loop fills a number from its last
  // digit to its first, and the hundredths at 14 and 15 keep their '0'.
  field[kLongTimeSize - 1] = static_cast<uint8_t>(zone);
  for (size_t i = 0; i < fields.size(); field += kLongTimeDigits[i++]) {
    for (int digit = kLongTimeDigits[i]; digit-- > 0; fields[i] /= 10) {
      field[digit] = static_cast<uint8_t>('0' + fields[i] % 10);
    }
  }
}

std::optional<CPortableTime> ReadShortTime(ByteView field) {
  Fields fields;
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = field.U8(i);
  fields[0] += kShortTimeEpoch;
  return Join(fields, static_cast<int8_t>(field.U8(kShortTimeSize - 1)));
}

std::optional<CPortableTime> ReadLongTime(ByteView field) {
  Fields fields{};
  size_t at = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    for (int digit = 0; digit < kLongTimeDigits[i]; ++digit) {
      const uint8_t character = field.U8(at++);
      if (character < '0' || character > '9') return std::nullopt;
      fields[i] = fields[i] * 10 + (character - '0');
    }
  }
  return Join(fields, static_cast<int8_t>(field.U8(kLongTimeSize - 1)));
}

RecordedLongTime SplitLongTime(ByteView field) {
  return {field.Text(0, kLongTimeSize - 1), static_cast<int8_t>(field.U8(kLongTimeSize - 1))};
}

std::string ToBigEndianText(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    WriteBigEndian16(reinterpret_cast<uint8_t*>(&bytes[2 * i]), text[i]);
  }
  return bytes;
}

std::u16string FromBigEndianText(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = BytesOf(bytes).Be16(2 * i);
  return text;
}

std::u16string FromEightBitText(std::string_view bytes) {
  std::u16string text = FromUtf8(bytes);
  // A replacement character is taken as a sign of bytes that are not UTF-8, unless encoding the
  // text again gives the same bytes, as when it was recorded itself. In Latin-1 a byte's value is
  // its code point: 0xE9 becomes U+00E9.
  if (text.find(u'\uFFFD') == text.npos || ToUtf8(text) == bytes) return text;
  const ByteView latin1 = BytesOf(bytes);
  return {latin1.begin(), latin1.end()};
}

}  // namespace vorx::iso9660
