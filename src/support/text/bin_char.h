#pragma once

#include <string>

#include "platform/text_case.h"
#include "support/text/text.h"

namespace vorx {

// The text that FReg answers: a standard string that can also be read as a number.
class BinChar : public std::u16string {
 public:
  using std::u16string::basic_string;
  BinChar(std::u16string text) : std::u16string(std::move(text)) {}

  size_t len() const { return size(); }
  BinChar Upper() const { return ToUpper(*this); }
  int32_t ToInt() const { return ParseInt(*this); }
};

}  // namespace vorx
