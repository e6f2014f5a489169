#include <gtest/gtest.h>

#include <string>

#include "formats/udf/fields.h"

namespace vorx {
namespace {

std::string BigEndian(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit);
  }
  return bytes;
}

TEST(UdfText, BigEndianTextIsAppendedAsItsEncoding) {
  struct Case {
    std::string bytes;  // big-endian UTF-16
    std::string encoded;
  };
  const Case cases[] = {
      {"", "\x08"},
      {std::string("\0a\0b", 4),
       "\x08"
       "ab"},
      {std::string("\0\xE9", 2), "\x08\xE9"},  // one byte still suffices
      {std::string("\0a\x65\xE5", 4), std::string("\x10\0a\x65\xE5", 5)},  // one that does not
      {std::string("\0a\0", 3),
       "\x08"
       "a"},  // a lone last byte is no unit
      // Longer names are taken several units at a time, with the rest one by one.
      {BigEndian(u"abcdefghi"),
       "\x08"
       "abcdefghi"},
      {BigEndian(u"abcde\u65E5ghi"), std::string("\x10\0a\0b\0c\0d\0e\x65\xE5\0g\0h\0i", 19)},
      {BigEndian(u"abcdefgh\u65E5"), std::string("\x10\0a\0b\0c\0d\0e\0f\0g\0h\x65\xE5", 19)},
  };
  for (const Case& test : cases) {
    const ByteView bytes(reinterpret_cast<const uint8_t*>(test.bytes.data()), test.bytes.size());
    std::string out = "before";
    udf::AppendBigEndianText(&out, bytes);
    EXPECT_EQ(out, "before" + test.encoded) << testing::PrintToString(test.bytes);
    EXPECT_EQ(test.encoded, udf::EncodeText(udf::DecodeBigEndianText(bytes)));
    out = "before";
    udf::AppendText(&out, udf::DecodeBigEndianText(bytes));
    EXPECT_EQ(out, "before" + test.encoded);
    EXPECT_EQ(udf::EncodedSize(udf::DecodeBigEndianText(bytes)), test.encoded.size());
  }
}

}  // namespace
}  // namespace vorx
