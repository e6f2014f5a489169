#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contracts/burn/burn_phase_code.h"
#include "support/errors/error.h"

namespace vorx {

// The entry that records a phase or an event of a burn. Its text may name the speed with %s.
class CBurnPhase : public CVorxError {
 public:
  // `speed` is in KB/s, `base_speed` the bytes per second of 1x (0 for a CD's).
  CBurnPhase(std::u16string_view source_file, int32_t source_line, BurnPhase phase, int32_t speed,
             int32_t base_speed);

  std::u16string GetTypeName() const override { return u"PHASE"; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return kind_; }

  // Replace the phase's own text and kind.
  void SetExtraText(std::u16string_view text) { extra_text_ = text; }
  void SetIcon(ErrorKind kind) { kind_ = kind; }

  // The text to show; none for a phase that the message file does not know.
  std::optional<std::u16string> GetKnownText() const;

 private:
  int32_t speed_;
  int32_t base_speed_;
  ErrorKind kind_;
  std::optional<std::u16string> extra_text_;
};

}  // namespace vorx
