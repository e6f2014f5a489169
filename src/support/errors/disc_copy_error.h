// The error entries of disc copies, and the CD times that they show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/errors/error.h"

namespace vorx {

// The codes of the copy table. A code that is not in it reads as its first row.
namespace cd_copy_code {
inline constexpr int32_t kUserAborted = 1;
inline constexpr int32_t kCopyrighted = -1;
inline constexpr int32_t kNotSupported = -2;
inline constexpr int32_t kImageWriteError = -3;
inline constexpr int32_t kWontFit = -5;
inline constexpr int32_t kInvalidTrackInfo = -8;
inline constexpr int32_t kInvalidTrackMode = -9;
inline constexpr int32_t kEdcEccError = -11;
inline constexpr int32_t kUnrecoverableReadError = -12;
inline constexpr int32_t kAnalysisFailed = -14;
inline constexpr int32_t kNoAudioExtraction = -15;
inline constexpr int32_t kAnalysisResults = -27;
inline constexpr int32_t kBuildingItemFailed = -28;
inline constexpr int32_t kCannotPlaceTrack = -30;
inline constexpr int32_t kNotToDvd = -31;
inline constexpr int32_t kCopyProtected = -33;
}  // namespace cd_copy_code

// Its tag is "CDCOPY".
class CDiscCopyError : public CVorxError {
 public:
  // The text, when there is one, is the entry's one line after the table's message.
  CDiscCopyError(std::u16string_view source_file, int32_t line, int32_t code,
                 std::u16string_view text = {});
  // The address becomes the line: a CD time unless `as_lba` or it lies outside the CD's times.
  // `fatal_override` is -1 to take the table's.
  CDiscCopyError(std::u16string_view source_file, int32_t line, int32_t code,
                 std::optional<int32_t> address, bool as_lba, int32_t fatal_override = -1);

  std::u16string GetTypeName() const override { return u"CDCOPY"; }
  Lines Describe(DescriptionStyle style) const override;
  bool Fatal() const override;
  ErrorKind GetErrorIcon() const override;

  // The lines that a results entry (kAnalysisResults) shows in detail.
  void AddLine(std::u16string_view line) { lines_.emplace_back(line); }

 private:
  std::u16string text_;
  Lines lines_;
  int32_t fatal_override_ = -1;
};

// M, S and F in BCD of the CD time of a block (block + 150, and past 99:59:74 from the end).
std::array<uint8_t, 3> LbaToBcdMsf(int32_t block);
// {0, M, S, F}.
std::array<uint8_t, 4> CopyMsfAddress(int32_t block);
uint8_t BcdToBinary(uint8_t bcd);
uint8_t BinaryToBcd(uint8_t value);
// "MM:SS.FF" of a length in blocks.
std::u16string FormatCdTime(int32_t blocks);

}  // namespace vorx
