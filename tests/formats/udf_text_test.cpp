#include <gtest/gtest.h>

#include <string>

#include "formats/udf/fields.h"

namespace vorx {
namespace {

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
  };
  for (const Case& test : cases) {
    const ByteView bytes(reinterpret_cast<const uint8_t*>(test.bytes.data()), test.bytes.size());
    std::string out = "before";
    udf::AppendBigEndianText(&out, bytes);
    EXPECT_EQ(out, "before" + test.encoded) << testing::PrintToString(test.bytes);
    EXPECT_EQ(test.encoded, udf::EncodeText(udf::DecodeBigEndianText(bytes)));
  }
}

}  // namespace
}  // namespace vorx
