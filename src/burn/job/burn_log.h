// The burn's lines in the error list, and its way to stop.
#pragma once

#include "core/errors/burn_exception.h"
#include "support/errors/text_error.h"

namespace vorx {

// With the `line` numbers, which are the entries' fixed ids, it tells an entry's origin in the log.
inline constexpr std::u16string_view kBurnSource = u"Burncd";

// For the error log only.
inline void LogDetail(std::u16string_view text, int32_t line) {
  AddTextError(text, kBurnSource, line);
}

// For the user too.
inline void LogShown(std::u16string_view text, int32_t line, ErrorIcon icon = ErrorIcon::Hand,
                     std::u16string_view recorder = {}) {
  ERRAdd(
      CTextError(text, kBurnSource, line, /*detail_only=*/false, recorder, /*fatal=*/false, icon));
}

// Whoever calls these has put the reason on the error list.
[[noreturn]] inline void FailBurn() { throw BurnCDEx_t::Failed; }
inline void Require(bool condition) {
  if (!condition) FailBurn();
}

}  // namespace vorx
