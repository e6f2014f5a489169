// The field types of ECMA-119 clauses 7 to 9 that several structures share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/bytes/byte_view.h"
#include "foundation/time/portable_time.h"

namespace vorx::iso9660 {

inline constexpr uint32_t kSectorSize = 2048;
inline constexpr size_t kShortTimeSize = 7;  // ECMA-119 9.1.5
inline constexpr size_t kLongTimeSize = 17;  // ECMA-119 8.4.26.1

// Little-endian followed by big-endian (ECMA-119 7.2.3, 7.3.3). Readers take the first half.
void WriteBothEndian16(uint8_t* field, uint16_t value);
void WriteBothEndian32(uint8_t* field, uint32_t value);

// Times are recorded as local time with the zone's offset, or in UTC where there are no local
// fields, as before 1970. A year that a field cannot hold makes the whole time the field's first or
// last second. A long time that is not given is recorded as "not specified", which reads back as
// nothing.
void WriteShortTime(uint8_t* field, CPortableTime time);
void WriteLongTime(uint8_t* field, std::optional<CPortableTime> time);
std::optional<CPortableTime> ReadShortTime(ByteView field);
std::optional<CPortableTime> ReadLongTime(ByteView field);

// Writes the short times of one directory's records and their entries, which mostly share a few
// seconds: a file's record and its modification time hold one, its other times often one more, and
// files made together the same. The last two are put into the calendar once while they come again.
// A blank writer leaves the fields zero, for a caller that measures sizes only.
class ShortTimeWriter {
 public:
  enum class Fields { Written, Blank };
  explicit ShortTimeWriter(Fields fields = Fields::Written) : blank_(fields == Fields::Blank) {}

  void Write(uint8_t* field, CPortableTime time);

 private:
  struct Known {
    std::optional<int64_t> second;  // a short time holds whole seconds
    uint8_t field[kShortTimeSize] = {};
  };

  bool blank_;
  Known known_[2];    // the last two
  size_t older_ = 0;  // of those, the one to replace
};

// A long time as recorded, for showing it whatever it holds: "YYYYMMDDhhmmsscc" and the zone in
// quarters of an hour east of UTC. The digits view `field`.
struct RecordedLongTime {
  std::string_view digits;
  int8_t zone = 0;
};
RecordedLongTime SplitLongTime(ByteView field);

// Joliet's text: UTF-16, most significant byte first.
std::string ToBigEndianText(std::u16string_view text);
std::u16string FromBigEndianText(std::string_view bytes);

// Discs do not say how their 8-bit texts are encoded: UTF-8 if it is valid, else Latin-1.
std::u16string FromEightBitText(std::string_view bytes);

inline ByteView BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace vorx::iso9660
