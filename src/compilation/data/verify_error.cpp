/*
 * Builds a verification finding with up to two extra texts and lists its lines.
 */
#include "compilation/data/verify_error.h"

#include "platform/flags.h"

namespace vorx {

CVerifyError::CVerifyError(std::u16string_view source_file, int32_t source_line,
                           VerifyErrorCode code, std::u16string_view text1,
                           std::u16string_view text2)
    : CVorxError(source_file, source_line, ToNumber(code)),
      texts_{std::u16string(text1), std::u16string(text2)} {
  // Codes from 1 to Last are fatal except the summary; None and values outside that range are not.
  SetFatal(code > VerifyErrorCode::None && code <= VerifyErrorCode::Last &&
           code != VerifyErrorCode::VerificationFailed);
}

CVorxError::Lines CVerifyError::Describe(DescriptionStyle style) const {
  Lines lines = CVorxError::Describe(style);
  // The fallback applies when the base has no text for the code.
  if (lines.empty() || lines.front().empty()) lines = {u"Unknown verify error"};
  for (const std::u16string& text : texts_) {
    if (!text.empty()) lines.push_back(text);
  }
  return lines;
}

}  // namespace vorx
