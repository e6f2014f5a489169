#pragma once

#include <string>
#include <string_view>

#include "support/errors/error.h"

namespace vorx {

// Their texts are in the message file.
enum class VerifyErrorCode : int32_t {
  None = 0,
  FileDiffers = 1,
  CannotOpenDiscFile = 4,
  CannotOpenSource = 5,
  CannotReadDiscFile = 6,
  CannotReadSource = 7,
  CannotOpenDisc = 10,
  BadArguments = 12,
  VerificationFailed = 13,  // sums up the entries before it
  NoSuchVolume = 19,
  CannotReadSourceBlocks = 20,
  BlocksDiffer = 21,
  PieceHeaderDiffers = 22,
  Last = 22,
};

// A finding of the comparison of a written disc with its sources. The texts name the file or the
// recorder and follow the code's own text as further lines.
class CVerifyError : public CVorxError {
 public:
  CVerifyError(std::u16string_view source_file, int32_t source_line, VerifyErrorCode code,
               std::u16string_view text1 = {}, std::u16string_view text2 = {});

  std::u16string GetTypeName() const override { return u"VERIFYERR"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }

 private:
  std::u16string texts_[2];
};

}  // namespace vorx
