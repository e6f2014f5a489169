/*
 * Builds fatal copy errors whose description is the code's text followed by one line of detail,
 * either given as text or made from a block number.
 */
#include "core/errors/cd_copy_error.h"

#include "formats/cd/address.h"
#include "platform/format.h"

namespace vorx {
namespace {

std::u16string DescribeBlock(int32_t block) {
  // (89 * 60 + 59) * 75 + 74 is 404999, less the 150 blocks that lie before block 0.
  constexpr int32_t kLastCdBlock = 404849;  // 89:59.74
  if (block < 0 || block > kLastCdBlock) return FormatStringW(u"LBA %d", block);
  const auto [minute, second, frame] = cd::BlockToBcdTime(block);
  // The parts are BCD, so hex output shows their decimal digits; block 0 reads 00:02.00.
  return FormatStringW(u"%02x:%02x.%02x", minute, second, frame);
}

}  // namespace

CCDCopyError::CCDCopyError(std::u16string_view source_file, int32_t source_line, CopyErrorCode code,
                           std::u16string detail)
    : CVorxError(source_file, source_line, ToNumber(code)), detail_(std::move(detail)) {
  SetFatal(true);
}

CCDCopyError::CCDCopyError(std::u16string_view source_file, int32_t source_line, CopyErrorCode code,
                           int32_t block)
    : CCDCopyError(source_file, source_line, code, DescribeBlock(block)) {}

CVorxError::Lines CCDCopyError::Describe(DescriptionStyle style) const {
  Lines lines = CVorxError::Describe(style);
  lines.push_back(detail_);
  return lines;
}

}  // namespace vorx
