#include <array>

#include "formats/udf/fields.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {
namespace {

ByteView BytesOfText(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The first byte chooses the field; the others are its bytes.
int ParseInput(ByteView input) {
  const ByteView field = input.Sub(1);
  switch (input.U8(0) % 4) {
    case 0: {
      // Big-endian names are encoded without being decoded first, to the same bytes.
      std::string appended = "x";
      udf::AppendBigEndianText(&appended, field);
      if (appended.substr(1) != udf::EncodeText(udf::DecodeBigEndianText(field))) __builtin_trap();
      const auto text = udf::DecodeText(field);
      if (!text) return 0;
      // What was read must be written and read again to the same.
      if (udf::DecodeText(BytesOfText(udf::EncodeText(*text))) != text) __builtin_trap();
      return 1;
    }
    case 1: return udf::ReadTimestamp(field).has_value();
    case 2: {
      udf::ReadFixedText(field);
      return !udf::ReadEntity(field).empty();
    }
    default: {
      for (const auto form : {udf::AllocationForm::Short, udf::AllocationForm::Long}) {
        const udf::Allocation read = udf::ReadAllocation(field, form);
        std::array<uint8_t, 16> written{};
        udf::WriteAllocation(written.data(), form, read);
        const udf::Allocation again = udf::ReadAllocation(written, form);
        if (again.bytes != read.bytes || again.start.block != read.start.block) __builtin_trap();
      }
      return 1;
    }
  }
}

}  // namespace vorx::test
