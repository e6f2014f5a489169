#include "support/errors/disc_copy_error.h"

#include <algorithm>

#include "platform/format.h"

namespace vorx {
namespace {

struct CopyErrorRow {
  int32_t code;
  bool fatal;
  int32_t icon;
  std::u16string_view message;
};

// The texts are the product's own, misspellings included: callers match them.
constexpr CopyErrorRow kRows[] = {
    {1, true, 2, u"User aborted"},
    {-1, false, 7, u"CD is copyrighted"},
    {-2, true, 2, u"The cd copy is not supported"},
    {-3, true, 2, u"Error writing image file "},
    {-4, true, 2, u"not enough memory"},
    {-5, true, 2, u"The CD will not fit onto a blank CD"},
    {-6, true, 2, u"Not enough space in Vorx cache path to copy this CD"},
    {-7, true, 2, u"Not enough space to save this wave file"},
    {-8, true, 2, u"Invalid track info"},
    {-9, true, 2, u"Invalid track mode"},
    {-10, false, 8, u"Warning: Unknown data format at "},
    {-11, false, 8, u"Warning: EDC, ECC Error at "},
    {-12, true, 8, u"Unrecoverable read error at "},
    {-13, true, 2, u"Illegal select for audio track"},
    {-14, true, 2, u"Analyzing CD failed"},
    {-15, true, 2, u"This drive doesn't support audio extraction"},
    {-20, true, 2, u"Error wrong item type (1)"},
    {-21, true, 2, u"Error in StartDisk"},
    {-22, true, 2, u"Error in EndDisk"},
    {-23, true, 2, u"Error in StartSession"},
    {-24, true, 2, u"Error in EndSession"},
    {-25, true, 2, u"Error in Write"},
    {-26, true, 2, u"not enough memory"},
    {-27, false, 2, u"Results of analyzing the source CD:"},
    {-30, true, 2, u"Cannot write track at correct position with this recorder"},
    {-28, true, 2, u"Error building copy item"},
    {-29, true, 2, u"Error wrong item type (2)"},
    {-31, true, 2, u"Cannot copy this disc to a dvd media"},
    {-32, false, 3, u"Can only copy first data-track to dvd-media"},
    {-33, true, 2, u"This DVD is copy-protected and cannot be read"},
};

const CopyErrorRow& RowOf(int32_t code) {
  const auto* row = std::ranges::find(kRows, code, &CopyErrorRow::code);
  return row == std::end(kRows) ? kRows[0] : *row;
}

constexpr int32_t kCdTimeOffset = 150;
constexpr int32_t kWrapOffset = 450150;  // of addresses in front of the pause: from 99:59:74 back
constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kLastCdTimeBlock = 404849;

}  // namespace

CDiscCopyError::CDiscCopyError(std::u16string_view source_file, int32_t line, int32_t code,
                               std::u16string_view text)
    : CVorxError(source_file, line, code), text_(text) {
  if (!text_.empty()) lines_.push_back(text_);
}

CDiscCopyError::CDiscCopyError(std::u16string_view source_file, int32_t line, int32_t code,
                               std::optional<int32_t> address, bool as_lba, int32_t fatal_override)
    : CVorxError(source_file, line, code), fatal_override_(fatal_override) {
  if (!address) return;
  if (!as_lba && *address >= 0 && *address <= kLastCdTimeBlock) {
    const int32_t value = *address + kCdTimeOffset;
    text_ = FormatStringW(u"%02d:%02d.%02d", value / kFramesPerSecond / 60,
                          value / kFramesPerSecond % 60, value % kFramesPerSecond);
  } else {
    text_ = FormatStringW(u"LBA %d", *address);
  }
}

CVorxError::Lines CDiscCopyError::Describe(DescriptionStyle style) const {
  const std::u16string message(RowOf(GetError()).message);
  if (GetError() == cd_copy_code::kAnalysisResults) {
    if (!style.detail) return {};
    Lines lines{message};
    lines.insert(lines.end(), lines_.begin(), lines_.end());
    return lines;
  }
  Lines lines{message};
  if (!text_.empty()) lines.push_back(text_);
  return lines;
}

bool CDiscCopyError::Fatal() const {
  if (fatal_override_ == 1) return true;
  if (fatal_override_ != -1) return false;
  return RowOf(GetError()).fatal;
}

ErrorKind CDiscCopyError::GetErrorIcon() const {
  return static_cast<ErrorKind>(RowOf(GetError()).icon);
}

std::array<uint8_t, 3> LbaToBcdMsf(int32_t block) {
  const int32_t value = block + (block < -kCdTimeOffset ? kWrapOffset : kCdTimeOffset);
  return {BinaryToBcd(static_cast<uint8_t>(value / kFramesPerSecond / 60)),
          BinaryToBcd(static_cast<uint8_t>(value / kFramesPerSecond % 60)),
          BinaryToBcd(static_cast<uint8_t>(value % kFramesPerSecond))};
}

std::array<uint8_t, 4> CopyMsfAddress(int32_t block) {
  const auto msf = LbaToBcdMsf(block);
  return {0, msf[0], msf[1], msf[2]};
}

uint8_t BcdToBinary(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F)); }
uint8_t BinaryToBcd(uint8_t value) { return static_cast<uint8_t>(value / 10 * 16 + value % 10); }

std::u16string FormatCdTime(int32_t blocks) {
  constexpr int32_t kFramesPerMinute = kFramesPerSecond * 60;
  const int32_t rest = blocks % kFramesPerMinute;
  return FormatStringW(u"%02d:%02d.%02d", blocks / kFramesPerMinute, rest / kFramesPerSecond,
                       rest % kFramesPerSecond);
}

}  // namespace vorx
