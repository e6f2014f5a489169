#include "formats/mmc/sense.h"

namespace vorx::mmc {
namespace {

constexpr uint8_t kFormatMask = 0x7E;  // without the valid bit, and current or deferred alike
constexpr uint8_t kFixed = 0x70;
constexpr uint8_t kDescriptor = 0x72;

constexpr size_t kFixedKey = 2;
constexpr size_t kAdditionalLength = 7;
constexpr size_t kFixedCode = 12;
constexpr size_t kFixedQualifier = 13;
constexpr size_t kKeySpecific = 15;
constexpr size_t kProgress = 16;
constexpr uint8_t kKeySpecificValid = 0x80;

constexpr size_t kDescriptorKey = 1;
constexpr size_t kDescriptorCode = 2;
constexpr size_t kDescriptorQualifier = 3;

}  // namespace

SenseData SenseData::Parse(ByteView data) {
  switch (data.U8(0) & kFormatMask) {
    case kFixed: {
      SenseData sense{BitsOf(data.U8(kFixedKey), 3, 0), data.U8(kFixedCode),
                      data.U8(kFixedQualifier)};
      if (data.U8(kKeySpecific) & kKeySpecificValid) sense.progress = data.Be16(kProgress);
      return sense;
    }
    case kDescriptor:
      return {BitsOf(data.U8(kDescriptorKey), 3, 0), data.U8(kDescriptorCode),
              data.U8(kDescriptorQualifier)};
    default: return {};
  }
}

Bytes SenseData::Write() const {
  Bytes data(kFixedSenseSize);
  data[0] = kFixed;
  data[kFixedKey] = key & 0x0F;
  data[kAdditionalLength] = kFixedSenseSize - kAdditionalLength - 1;
  data[kFixedCode] = code;
  data[kFixedQualifier] = qualifier;
  if (progress) {
    data[kKeySpecific] = kKeySpecificValid;
    WriteBigEndian16(&data[kProgress], *progress);
  }
  return data;
}

}  // namespace vorx::mmc
