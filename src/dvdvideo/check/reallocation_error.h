#pragma once

#include <string>
#include <string_view>

#include "support/errors/error.h"

namespace vorx {

// What the DVD-Video check found wrong. The message file's text for the code is a format that
// takes the two file names.
class CDVDReallocationError : public CVorxError {
 public:
  static constexpr char16_t kSource[] = u"DVDVideoCompilation";

  CDVDReallocationError(int32_t line, int32_t code, std::u16string_view first_name = {},
                        std::u16string_view second_name = {});

  std::u16string GetTypeName() const override { return u"DVDREALLOC"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return ErrorKind::Log; }

  const std::u16string& first_name() const { return first_name_; }
  const std::u16string& second_name() const { return second_name_; }

 private:
  std::u16string first_name_;
  std::u16string second_name_;
};

}  // namespace vorx
