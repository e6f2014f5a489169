/*
 * Builds the error list entry for one burn phase. The phase number alone decides at construction
 * how grave the entry is and whether it is fatal, and its text is put together only when Describe
 * is called. GetKnownText recognises a phase without text by the placeholder that Describe returns
 * for it, so both must use the same constant.
 */
#include "core/errors/burn_phase.h"

#include <algorithm>
#include <span>

#include "core/devices/speed_text.h"
#include "platform/flags.h"
#include "platform/format.h"

namespace vorx {
namespace {

constexpr std::u16string_view kUnknownPhase = u"Unknown BurnPhase";

// How grave each phase is, by its number. Every other phase is plain information.
constexpr int32_t kFailures[] = {22,  26,  30,  34,  38,  41,  63,  67,  81,  85, 101,
                                 107, 124, 139, 143, 147, 150, 151, 152, 153, 166};
constexpr int32_t kAborts[] = {23, 27, 31, 35, 39, 40, 64, 68, 108, 125, 130, 140, 144, 148};
constexpr int32_t kErrors[] = {56, 91, 93, 118, 132, 168, 169, 173, 176, 178, 179, 209};
constexpr int32_t kWarnings[] = {71, 79, 92, 109, 115, 117, 154, 156, 174, 191, 194};

bool IsAmong(std::span<const int32_t> codes, BurnPhase phase) {
  return std::ranges::count(codes, ToNumber(phase)) > 0;
}

// Kind and fatality are separate: phase 22 is a fatal error, 23 a fatal warning, 56 an error that
// is not fatal, and 71 a plain warning.
ErrorKind KindOf(BurnPhase phase) {
  if (IsAmong(kFailures, phase) || IsAmong(kErrors, phase)) return ErrorKind::Error;
  if (IsAmong(kAborts, phase) || IsAmong(kWarnings, phase)) return ErrorKind::Warning;
  return ErrorKind::Information;
}

}  // namespace

CBurnPhase::CBurnPhase(std::u16string_view source_file, int32_t source_line, BurnPhase phase,
                       int32_t speed, int32_t base_speed)
    : CVorxError(source_file, source_line, ToNumber(phase)),
      speed_(speed),
      base_speed_(base_speed > 0 ? base_speed : kCdBaseSpeed),
      kind_(KindOf(phase)) {
  SetFatal(IsAmong(kFailures, phase) || IsAmong(kAborts, phase));
}

CVorxError::Lines CBurnPhase::Describe(DescriptionStyle style) const {
  const Lines own = extra_text_ ? Lines{*extra_text_} : CVorxError::Describe(style);
  if (own.empty() || own.front().empty()) return {std::u16string(kUnknownPhase)};
  // Only the first line is kept. It serves as the format, so %s in a text from SetExtraText
  // receives the speed too.
  return {FormatStringW(own.front(), FormatWriteSpeed(nullptr, speed_, base_speed_))};
}

std::optional<std::u16string> CBurnPhase::GetKnownText() const {
  std::u16string text = GetErrorDescription(*this, /*detail=*/false);
  return text == kUnknownPhase ? std::nullopt : std::optional(std::move(text));
}

}  // namespace vorx
